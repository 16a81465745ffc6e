#include "phone/uPhoneMesRules.h"

#include "link/uKestAppClient.h"
#include "link/uUserRights.h"
#include "shell/uGbk.h"

#include <algorithm>

QString PhoneSignature(const TMeInfo& Me) {
    return Me.NickName + QLatin1Char('[') + Me.UserId + QLatin1String("]:");
}

// The signature uses up part of the message: nickname "abc" and id "42" make "abc[42]:", which
// takes 8 characters. A signature longer than the whole limit leaves 0, not a negative length.
int PhoneContentMaxLength(const TMeInfo& Me) {
    return qMax(0, PhoneMesMaxLength - int(PhoneSignature(Me).size()));
}

QString PhoneLimitText(int Max) {
    return QStringLiteral("短信消息总长度最多允许") + QString::number(Max) +
           QStringLiteral("个字符！无论是汉字,英文或标点符号，都按1个字符处理。");
}

QString PhoneTypedText(int Length) {
    return QStringLiteral("当前已输入") + QString::number(Length) + QStringLiteral("个字符！");
}

QString PhoneBalanceText(int Count) {
    return QStringLiteral("可用短信余额：") + QString::number(Count);
}

QString PhoneRecipientsCaption(int Count) {
    if (Count == 0)
        return QStringLiteral("接收者");
    return QStringLiteral("接收者<当前有") + QString::number(Count) + QStringLiteral("个接收者>");
}

QString ShownPhoneNum(const QString& PhoneNum, int OwnUserType) {
    // A contact without a number shows none rather than a masked one.
    if (IsStaffAdmin(OwnUserType) || PhoneNum.isEmpty())
        return PhoneNum;
    return PhoneNum.left(4) + QStringLiteral("*******");
}

// Refuses a blank nickname and a number already listed. The full number is stored beside the shown
// one, because the duplicate check and sending depend on it.
bool TPhoneRecipients::AddItem(const QString& NickName, const QString& PhoneNum) {
    if (NickName.trimmed().isEmpty() || ItemExists(PhoneNum))
        return false;
    FRows.append({NickName, ShownPhoneNum(PhoneNum, FOwnUserType), PhoneNum});
    return true;
}

bool TPhoneRecipients::ItemExists(const QString& PhoneNum) const {
    return std::any_of(FRows.begin(), FRows.end(), [&](const TPhoneRecipient& r) {
        return r.PhoneNum.compare(PhoneNum, Qt::CaseInsensitive) == 0;
    });
}

// Replaces the whole list, where AddItem extends it, and shows the imported numbers unmasked under
// the name "***".
void TPhoneRecipients::Import(const QStringList& Lines) {
    FRows.clear();
    for (const QString& line : Lines) {
        const QString number = line.trimmed();
        if (!number.isEmpty())
            FRows.append({QStringLiteral("***"), number, number});
    }
}

void TPhoneRecipients::Remove(QList<int> Rows) {
    // Rows go from the highest index down so that a removal does not shift those still to come;
    // {1, 3, 1} becomes {3, 1}. Sorting also puts equal indexes together, which std::unique needs.
    std::sort(Rows.begin(), Rows.end(), std::greater<int>());
    Rows.erase(std::unique(Rows.begin(), Rows.end()), Rows.end());
    for (int row : Rows)
        if (row >= 0 && row < FRows.size())
            FRows.removeAt(row);
}

QString TPhoneRecipients::ToPhoneList() const {
    QStringList numbers;
    for (const TPhoneRecipient& r : FRows)
        if (!r.PhoneNum.trimmed().isEmpty())
            numbers << r.PhoneNum;
    return numbers.join(QLatin1Char(','));
}

QStringList PhoneListLines(const QByteArray& FileBytes) {
    static const QByteArray Utf8Mark("\xEF\xBB\xBF");
    // The three marker bytes select UTF-8 and are cut off; other content is read as GBK. A final
    // line break leaves an empty last line, which Import skips.
    const QString text = FileBytes.startsWith(Utf8Mark)
                             ? QString::fromUtf8(FileBytes.mid(Utf8Mark.size()))
                             : gbk::Decode(FileBytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

TPhoneSendCheck CheckPhoneSend(const QString& Memo, const TPhoneRecipients& Recipients,
                               int Balance) {
    if (Memo.trimmed().isEmpty())
        return TPhoneSendCheck::EmptyContent;
    if (Recipients.ToPhoneList().isEmpty())
        return TPhoneSendCheck::NoRecipient;
    if (Balance < Recipients.Count())
        return TPhoneSendCheck::OverBalance;
    return TPhoneSendCheck::Ok;
}

QString PhoneSendCheckText(TPhoneSendCheck Check) {
    switch (Check) {
    case TPhoneSendCheck::NoRecipient:
        return QStringLiteral("请选择消息接收用户！");
    case TPhoneSendCheck::OverBalance:
        return QStringLiteral("您发送的短信条数超过了您的所剩额度！");
    // An empty memo has no text here, so the caller gets an empty string, as for Ok.
    case TPhoneSendCheck::EmptyContent:
    case TPhoneSendCheck::Ok:
        break;
    }
    return {};
}

TPhoneMesItem BuildPhoneMes(const QString& Memo, const TPhoneRecipients& Recipients,
                            const QDateTime& SendDate, bool IsOnTime) {
    TPhoneMesItem item;
    item.ToUserList = Recipients.ToPhoneList();
    item.Content = Memo.trimmed();
    // Hours run from 00 to 23, so 14:07:09 ends the text as "140709"; an invalid date gives an
    // empty text.
    item.SendDate = SendDate.toString(QStringLiteral("yyyyMMddhhmmss"));
    item.IsOnTime = IsOnTime;
    return item;
}

QList<TPhonePickRow> PhonePickRows(const TKestAppClient& Client,
                                   const TPhoneRecipients& Recipients) {
    QList<TPhonePickRow> rows;
    for (int i = 0; i < Client.FriendCount(); ++i) {
        const TMeInfo* info = Client.GetFriendInfo(i);
        if (info && info->UserType != usertype::Admin && !Recipients.ItemExists(info->PhoneNum))
            rows.append({info->NickName, info->UserId, info->PhoneNum});
    }
    return rows;
}

QString RecPhoneFromText(const TPhoneMesItem& Item) {
    // With just a user id, "42", the result is "[42]"; the number appears only when id and
    // nickname are both empty.
    if (Item.FromUser.isEmpty() && Item.FromNickName.isEmpty())
        return Item.PhoneNum;
    return Item.FromNickName + QLatin1Char('[') + Item.FromUser + QLatin1Char(']');
}

QString RecPhoneReplyName(const TPhoneMesItem& Item) {
    return Item.FromNickName.trimmed().isEmpty() ? Item.PhoneNum : Item.FromNickName;
}
