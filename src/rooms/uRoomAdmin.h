#pragma once

// The rules behind the room administration dialogs, without widgets: the create and edit checks,
// the "|" user-id lists of a room, and the fixed texts the dialogs build.

#include <QString>
#include <QStringList>

// The field a failed check puts the focus on.
enum class TRoomField { None, Name, CreateUserName, DeptId, Mark };

struct TRoomFormValues {
    QString Name;
    QString Pwd;
    QString CreateUserName;
    QString DeptId;
    QString Mark;
};

struct TRoomCheck {
    TRoomField Field = TRoomField::None;
    QString Message;
    bool Ok() const { return Field == TRoomField::None; }
};

// The first failed check on the trimmed texts: name, expert user name, department id,
// description when creating; name and description when editing (the creator and department of
// a room stay as they are).
TRoomCheck CheckRoomForm(const TRoomFormValues& Values, bool IsEdit);

// The notice every new room starts with.
QString RoomWelcomeNotice();

// The entries of a "|" list as they stand between the bars; blank entries are skipped.
QStringList SplitBarList(const QString& List);
// "|" followed by each id and a "|" after each; no ids give "|".
QString JoinBarList(const QStringList& Ids);

// Caption of the notice dialog for a notice type: 99 sends system notices.
QString InputNoticeCaption(int NoticeType);

// The hint of the disconnect dialog naming the user.
QString DisConnectHintText(const QString& ShowName);
