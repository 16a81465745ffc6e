#pragma once

// Rules of the phone-message windows without a display: the signature and the length limit it
// leaves, the texts of the compose window, the recipient list (masked numbers, duplicates,
// imported lists), the checks before sending, the contact picker's rows and the reply window's
// texts.

#include "link/DataUnit.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TKestAppClient;

// A phone message holds at most this many characters, the signature included.
inline constexpr int PhoneMesMaxLength = 70;

// NickName + "[" + UserId + "]:", put in front of every message by the request.
QString PhoneSignature(const TMeInfo& Me);
// What the memo may hold once the signature is counted (never below 0).
int PhoneContentMaxLength(const TMeInfo& Me);

QString PhoneLimitText(int Max);
QString PhoneTypedText(int Length);
QString PhoneBalanceText(int Count);
// "接收者", with the number of recipients while there are any.
QString PhoneRecipientsCaption(int Count);

// A number as a user of `OwnUserType` sees it: in full for customer service and the
// administrator, otherwise its first four characters and seven asterisks.
QString ShownPhoneNum(const QString& PhoneNum, int OwnUserType);

struct TPhoneRecipient {
    QString NickName;
    QString Shown;
    QString PhoneNum;
};

class TPhoneRecipients {
public:
    explicit TPhoneRecipients(int OwnUserType)
        : FOwnUserType(OwnUserType) {}

    // Adds a row unless the trimmed nickname is empty or the number is already there.
    bool AddItem(const QString& NickName, const QString& PhoneNum);
    bool ItemExists(const QString& PhoneNum) const;
    // Replaces the rows by one row per non-blank line, as it is: "***", the number in full.
    void Import(const QStringList& Lines);
    // Removes the rows at these indexes.
    void Remove(QList<int> Rows);
    void Clear() { FRows.clear(); }

    int Count() const { return FRows.size(); }
    const TPhoneRecipient& At(int Row) const { return FRows.at(Row); }
    // The non-blank numbers in row order, joined by ",".
    QString ToPhoneList() const;

private:
    int FOwnUserType;
    QList<TPhoneRecipient> FRows;
};

// Lines of a phone list file: UTF-8 when it starts with the UTF-8 mark, else the system code page.
QStringList PhoneListLines(const QByteArray& FileBytes);

enum class TPhoneSendCheck { Ok, EmptyContent, NoRecipient, OverBalance };
TPhoneSendCheck CheckPhoneSend(const QString& Memo, const TPhoneRecipients& Recipients,
                               int Balance);
// The message box text of a refused send; empty where the window only moves the focus.
QString PhoneSendCheckText(TPhoneSendCheck Check);
TPhoneMesItem BuildPhoneMes(const QString& Memo, const TPhoneRecipients& Recipients,
                            const QDateTime& SendDate, bool IsOnTime);

// A contact the picker offers.
struct TPhonePickRow {
    QString NickName;
    QString UserId;
    QString PhoneNum;
};
// Every contact but the super administrators and those whose number is already a recipient,
// copied so the list may change while the picker is open.
QList<TPhonePickRow> PhonePickRows(const TKestAppClient& Client,
                                   const TPhoneRecipients& Recipients);

// The reply window: who sent it, and the nickname a reply goes to. A phone that belongs to no
// account is named by its number.
QString RecPhoneFromText(const TPhoneMesItem& Item);
QString RecPhoneReplyName(const TPhoneMesItem& Item);
