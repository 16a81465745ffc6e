/*
 * Checks room forms, converts bar-separated id lists and supplies the dialogs' texts. The
 * functions hold no state, and SplitBarList undoes JoinBarList for ids that are not blank and
 * contain no bar.
 */
#include "rooms/uRoomAdmin.h"

TRoomCheck CheckRoomForm(const TRoomFormValues& Values, bool IsEdit) {
    struct TRule {
        // Refers into Values, so the table must not outlive the call.
        const QString& Text;
        TRoomField Field;
        const char* Message;
        bool OnEdit;
    };
    // The order decides which message appears when several fields are blank. Rules with false at
    // the end are skipped when editing.
    const TRule rules[] = {
        {Values.Name, TRoomField::Name, "互动区名称不能为空！", true},
        {Values.CreateUserName, TRoomField::CreateUserName, "互动区专家用户名不能为空！", false},
        {Values.DeptId, TRoomField::DeptId, "互动区部门ID不能为空！", false},
        {Values.Mark, TRoomField::Mark, "互动区描述不能为空！", true},
    };
    for (const TRule& rule : rules)
        if ((rule.OnEdit || !IsEdit) && rule.Text.trimmed().isEmpty())
            return {rule.Field, QString::fromUtf8(rule.Message)};
    return {};
}

QString RoomWelcomeNotice() {
    return QStringLiteral(
        "<DIV style=\"\"line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:6px;;"
        "font-family:宋体;color:#FF0000;font-size:12pt;text-decoration:\"\">欢迎光临本互动区！ "
        "</DIV>");
}

QStringList SplitBarList(const QString& List) {
    QStringList entries;
    // "|a||b|" gives a and b. Entries are tested trimmed but kept untrimmed.
    for (const QString& entry : List.split(QLatin1Char('|')))
        if (!entry.trimmed().isEmpty())
            entries.append(entry);
    return entries;
}

QString JoinBarList(const QStringList& Ids) {
    // The leading bar puts every id between two bars: a and b give "|a|b|".
    QString list = QStringLiteral("|");
    for (const QString& id : Ids)
        list += id + QLatin1Char('|');
    return list;
}

QString InputNoticeCaption(int NoticeType) {
    return NoticeType == 99 ? QStringLiteral("系统通知") : QStringLiteral("发送公告");
}

QString DisConnectHintText(const QString& ShowName) {
    return QStringLiteral("您将强制用户%1退出系统！请输入理由！").arg(ShowName);
}
