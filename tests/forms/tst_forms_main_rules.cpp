// Rules of the main window without a display: login-result texts, menus by user type, status
// texts, the VIP check, the reconnect sequence, friend-tree rules, the options file
// and the window registry.

#include "link/DataUnit.h"
#include "link/uProtocolConstant.h"
#include "main/uDictData.h"
#include "main/uFriendRules.h"
#include "main/uMainOptions.h"
#include "main/uMainRules.h"
#include "main/uReconnectState.h"
#include "main/uTalkRules.h"
#include "main/uTipSchedule.h"
#include "main/uWindowPlacement.h"
#include "main/uWindowRegistry.h"
#include "render/uClientFuns.h"
#include "shell/uIniFile.h"

#include <QCryptographicHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Checks the decision code behind the main window by feeding plain records, dates and strings to
// free functions and small state classes and comparing what comes back. A slot whose name ends in
// _data fills a table, and Qt Test then runs the slot of the same name once per row, reading the
// columns with QFETCH by name and type. The class has no fields, so no test depends on another
// having run. Files are written into temporary directories, except that the dictionary test reads
// a database found through the VX_BIN_DIR environment variable.
class TstFormsMainRules : public QObject {
    Q_OBJECT
private slots:
    void loginErrorMessage_data();
    void loginErrorMessage();
    void userTypeMenus_data();
    void userTypeMenus();
    void statusTexts();
    void timedTips_data();
    void timedTips();
    void dictionary();
    void vipWarning_data();
    void vipWarning();
    void reconnectSchedule_data();
    void reconnectSchedule();
    void reconnectSequence();
    void friendGroupsAndTexts();
    void friendListParsing();
    void presenceAlerts_data();
    void presenceAlerts();
    void friendSearch_data();
    void friendSearch();
    void friendMenu_data();
    void friendMenu();
    void sendRules_data();
    void sendRules();
    void outgoingMessage();
    void receivedVersions_data();
    void receivedVersions();
    void talkProfiles_data();
    void talkProfiles();
    void undeliveredLines_data();
    void undeliveredLines();
    void optionsRoundTrip();
    void windowRegistry();
    void windowPlacement_data();
    void windowPlacement();
    void windowPlacementRoundTrip();
};

// Codes outside 1 to 6 expect an empty text, the same as success, so an empty result alone does
// not tell a caller that the login worked.
void TstFormsMainRules::loginErrorMessage_data() {
    QTest::addColumn<int>("errorid");
    QTest::addColumn<QString>("message");
    QTest::newRow("0 success") << 0 << QString();
    QTest::newRow("1") << 1 << QStringLiteral("该帐号已经登录！");
    QTest::newRow("2") << 2 << QStringLiteral("登录失败！服务器错误！");
    QTest::newRow("3") << 3 << QStringLiteral("无法连接到服务器，请检查网络连接！");
    // The site address inside this text is the second argument of LoginErrorMessage, so the row
    // also proves that the parameter is inserted.
    QTest::newRow("4") << 4
                       << QStringLiteral("客户端版本太低，请尽快升级，如升级后仍无法使用，请访问"
                                         "Vornex官方网址 http://site.test 下载最新版本软件后重新"
                                         "覆盖安装即可！");
    QTest::newRow("5") << 5 << QStringLiteral("用户名或密码错误！");
    QTest::newRow("6") << 6 << QStringLiteral("该账号已被限制登录，请联系您的财富顾问！");
    QTest::newRow("7 unknown") << 7 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TstFormsMainRules::loginErrorMessage() {
    QFETCH(int, errorid);
    QFETCH(QString, message);
    QCOMPARE(LoginErrorMessage(errorid, QStringLiteral("http://site.test")), message);
    // Code 4 is the one row that must also start the updater; the unknown codes 7 and -1 must not.
    QCOMPARE(LoginErrorStartsUpdater(errorid), errorid == 4);
}

// Each expected string has one character per menu. Digits come from LoginTypeMenus, plus and minus
// from LoginValueMenus, and a dot means that the function gave no value for that menu, which is
// different from switching it off.
void TstFormsMainRules::userTypeMenus_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected"); // notice, announce, no-disturb, weibo, chat log
    // For a customer the first three menus are explicitly false, weibo is explicitly false and the
    // chat log has no value, hence three zeros, a minus and a dot.
    QTest::newRow("customer") << 1 << "000-.";
    QTest::newRow("expert") << 2 << "001..";
    QTest::newRow("service") << 3 << "110.+";
    QTest::newRow("adviser") << 4 << "000..";
    QTest::newRow("admin") << 99 << "100.+";
    QTest::newRow("unknown") << 7 << ".....";
}

void TstFormsMainRules::userTypeMenus() {
    QFETCH(int, type);
    QFETCH(QString, expected);
    // The emptiness test has to come first, because dereferencing an empty optional is undefined
    // and a contained false must not be confused with no value.
    const auto mark = [](const std::optional<bool>& v, char on, char off) {
        return !v ? '.' : (*v ? on : off);
    };
    const TUserTypeMenus a = LoginTypeMenus(type);
    const TUserTypeMenus b = LoginValueMenus(type);
    // mark returns a char, so the leading empty QString is needed to make the pluses join text;
    // without it the first chars would be added as integers.
    const QString got = QString() + mark(a.SendSysNotice, '1', '0') +
                        mark(a.SendSysAnnounce, '1', '0') + mark(a.NoDisturb, '1', '0') +
                        mark(b.Weibo, '+', '-') + mark(b.ChatLog, '+', '-');
    QCOMPARE(got, expected);
    // These negations test whether the optionals are empty, not whether they hold false: each
    // function must leave the other one's menus without a value.
    QVERIFY(!a.Weibo && !a.ChatLog && !b.SendSysNotice && !b.NoDisturb);
}

// One record is changed step by step, so each check depends on the assignments above it; moving a
// line changes what the later comparisons see.
void TstFormsMainRules::statusTexts() {
    TMeInfo me;
    me.UserId = "kh02";
    me.NickName = "VIP_张三丰";
    me.UserType = 1;
    QCOMPARE(ConnectStateText(true), QStringLiteral("当前状态：连接"));
    QCOMPARE(ConnectStateText(false), QStringLiteral("当前状态：断开"));
    QCOMPARE(AccountText(me.UserId), QStringLiteral("账号：kh02"));
    // IBTeach is still unset here, so the prefix in the nickname is ordinary text and stays.
    QCOMPARE(NickNameText(me), me.NickName);
    QCOMPARE(UserTypeText(me), QStringLiteral("客户"));
    QCOMPARE(VipEndText(me), QString());
    // This flag alone turns the customer into a VIP: the nickname loses its prefix, the type text
    // gains a marker and the end date starts to show.
    me.IBTeach = true;
    me.Vipedate = "2026-03-01";
    QCOMPARE(NickNameText(me), QStringLiteral("张三丰"));
    QCOMPARE(UserTypeText(me), QStringLiteral("【VIP】客户"));
    QCOMPARE(VipEndText(me), QStringLiteral("VIP截止日期： 2026年3月1日"));
    // A date in another notation gives an empty text instead of a half-parsed date.
    me.Vipedate = "01.03.2026";
    QCOMPARE(VipEndText(me), QString());
    me.UserType = 2; // only a VIP customer loses the nickname prefix
    QCOMPARE(NickNameText(me), me.NickName);
    // Single-digit values are chosen on purpose: month and day must appear without a leading zero,
    // while hour, minute and second must be padded to 09:03:07. What stands between date and time
    // is not compared.
    const QString clock = ClockText(QDateTime(QDate(2026, 1, 5), QTime(9, 3, 7)));
    QVERIFY2(clock.startsWith(QStringLiteral("2026年1月5日  ")), qPrintable(clock));
    QVERIFY2(clock.endsWith(QStringLiteral("  09:03:07")), qPrintable(clock));
}

// Each entry of the shown column is the time of the tick, the title of the tip and its type
// number, in the form the test builds.
void TstFormsMainRules::timedTips_data() {
    // Clock ticks on 2026-03-02 (a "+1 " prefix: the next day); what each shows.
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("every slot") << QStringList{"10:20:00", "11:15:00", "13:15:00", "14:45:00"}
                                << QStringList{"10:20:00 投资技巧 3", "11:15:00 温馨提醒 1",
                                               "13:15:00 投资技巧 3", "14:45:00 温馨提醒 2"};
    // 10:19:59 is too early, 10:20:00 shows the tip, and 10:20:01 is still inside the slot but
    // must stay silent because the slot has been used.
    QTest::newRow("once per slot")
        << QStringList{"10:19:59", "10:20:00", "10:20:01"} << QStringList{"10:20:00 投资技巧 3"};
    // No tick arrives at 14:45:00 exactly, so comparing for the exact second would lose the tip;
    // the tick two seconds later must still deliver it.
    QTest::newRow("a skipped second")
        << QStringList{"14:44:59", "14:45:02"} << QStringList{"14:45:02 温馨提醒 2"};
    QTest::newRow("two ticks in one second")
        << QStringList{"11:15:00.100", "11:15:00.900"} << QStringList{"11:15:00 温馨提醒 1"};
    // A slot stays open for the rest of its minute: 59 seconds late still shows the tip, while
    // 13:16:00 in the next row is too late.
    QTest::newRow("last second of the grace")
        << QStringList{"13:15:59"} << QStringList{"13:15:59 投资技巧 3"};
    QTest::newRow("too late") << QStringList{"13:16:00", "18:00:00"} << QStringList();
    // The slot fired at 10:20:05, so passing 10:20:00 again after the clock went back must not
    // show the tip twice.
    QTest::newRow("clock set back")
        << QStringList{"10:20:05", "10:19:50", "10:20:00"} << QStringList{"10:20:05 投资技巧 3"};
    // What has been shown is remembered per date, so the same time one day later fires again.
    QTest::newRow("again the next day")
        << QStringList{"10:20:00", "+1 10:20:00"}
        << QStringList{"10:20:00 投资技巧 3", "10:20:00 投资技巧 3"};
}

void TstFormsMainRules::timedTips() {
    QFETCH(QStringList, ticks);
    QFETCH(QStringList, shown);
    // One schedule serves all ticks of a row, since the memory of slots already shown is what most
    // rows examine.
    TTipSchedule schedule;
    QStringList got;
    for (QString tick : ticks) {
        QDate day(2026, 3, 2);
        // The three characters of the prefix are cut off after the date has moved on, because the
        // time parser below would reject them.
        if (tick.startsWith("+1 ")) {
            day = day.addDays(1);
            tick = tick.mid(3);
        }
        // The format must match the tick exactly; parsing milliseconds with the shorter pattern
        // would give an invalid time, which the next check would report.
        const QTime time =
            QTime::fromString(tick, tick.contains('.') ? "hh:mm:ss.zzz" : "hh:mm:ss");
        QVERIFY(time.isValid());
        // Due gives an empty result when nothing is to be shown. The time is printed in whole
        // seconds, so a tick at 11:15:00.100 is recorded as 11:15:00.
        if (const auto tip = schedule.Due(QDateTime(day, time)))
            got << time.toString("hh:mm:ss") + ' ' + tip->Title + ' ' + QString::number(tip->PType);
    }
    QCOMPARE(got, shown);
}

// Needs VX_BIN_DIR to point at a directory that holds Data/Dict.mdb. If the variable is unset the
// path starts at the root and the first check fails.
void TstFormsMainRules::dictionary() {
    TDictData dict(qEnvironmentVariable("VX_BIN_DIR") + "/Data/Dict.mdb");
    QVERIFY(dict.IsOpen());
    for (int kind = 0; kind <= 3; ++kind)
        QVERIFY2(!dict.SysNotices(kind).isEmpty(), qPrintable(QString::number(kind)));
    // A kind without entries gives an empty list, not an error.
    QVERIFY(dict.SysNotices(7).isEmpty());
    // The goods drop-downs read the table by these columns, grouped by exchange.
    QSqlQuery q(dict.Db());
    QVERIFY(q.exec("select * from t_goods order by belong"));
    QStringList exchanges;
    QHash<QString, QString> units;
    while (q.next()) {
        const QString belong = q.value("Belong").toString();
        // Collects each exchange once, however many goods belong to it, so the list can be
        // compared as a whole.
        if (!exchanges.contains(belong))
            exchanges << belong;
        // The hash is keyed by the English type code, and a repeated code would replace the
        // earlier unit.
        units.insert(q.value("TypeEN").toString(), q.value("Unit").toString());
        QVERIFY(!q.value("Type").toString().isEmpty());
    }
    // Sorting makes the comparison independent of the order in which the database collates Chinese
    // names; the expected list is written in the order QString sorts them.
    exchanges.sort();
    QCOMPARE(exchanges, (QStringList{"上海期货交易所", "中国金融期货交易所", "大连商品交易所",
                                     "郑州商品交易所"}));
    QCOMPARE(units.value("cu"), QStringLiteral("5"));
    QCOMPARE(units.value("IF"), QStringLiteral("300"));
    QCOMPARE(units.value("SR"), QStringLiteral("10"));
    // Read-only, and a missing file reads as empty tables.
    QVERIFY(!q.exec("delete from t_goods"));
    QTemporaryDir dir;
    TDictData missing(dir.filePath("none.mdb"));
    QVERIFY(!missing.IsOpen());
    QVERIFY(missing.SysNotices(0).isEmpty());
    // Trying to open a missing database must not leave a new file behind, or a later start would
    // find an empty dictionary in its place.
    QVERIFY(!QFileInfo::exists(dir.filePath("none.mdb")));
}

// All end dates are measured from 2026-01-05, the day the test passes in. A warning is due from
// one to four days before the end, so 2026-01-09 warns and 2026-01-10 does not.
void TstFormsMainRules::vipWarning_data() {
    QTest::addColumn<bool>("vip");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("days"); // -1: no warning
    QTest::newRow("3 days") << true << "2026-01-08" << 3;
    QTest::newRow("1 day") << true << "2026-01-06" << 1;
    QTest::newRow("4 days") << true << "2026-01-09" << 4;
    // Zero days left is already outside the warning range, just as a past date is.
    QTest::newRow("today") << true << "2026-01-05" << -1;
    QTest::newRow("5 days") << true << "2026-01-10" << -1;
    QTest::newRow("past") << true << "2025-12-31" << -1;
    QTest::newRow("not vip") << false << "2026-01-08" << -1;
    // An end date that is empty or cannot be parsed gives no warning, even for a VIP.
    QTest::newRow("empty") << true << "" << -1;
    QTest::newRow("garbage") << true << "next week" << -1;
}

void TstFormsMainRules::vipWarning() {
    QFETCH(bool, vip);
    QFETCH(QString, end);
    QFETCH(int, days);
    TMeInfo me;
    me.IBTeach = vip;
    me.Vipedate = end;
    // An empty result becomes -1, which keeps it apart from zero: returning 0 for an end date of
    // today would fail that row.
    QCOMPARE(VipWarningDays(me, QDate(2026, 1, 5)).value_or(-1), days);
    if (days > 0)
        QVERIFY(VipWarningHtml(days).contains(QStringLiteral("即将在%1天后到期").arg(days)));
}

// The second column is the running sum of the delays: 1, then 1+2=3, 3+5=8, 8+10=18, 18+15=33 and
// 33+30=63. From there each attempt adds 30, so the fortieth falls at 63+34*30=1083.
void TstFormsMainRules::reconnectSchedule_data() {
    QTest::addColumn<int>("attempt");
    QTest::addColumn<int>("second"); // seconds after the loss, one tick a second
    QTest::addColumn<int>("delay");  // seconds since the attempt before
    QTest::newRow("first") << 1 << 1 << 1;
    QTest::newRow("second") << 2 << 3 << 2;
    QTest::newRow("third") << 3 << 8 << 5;
    QTest::newRow("fourth") << 4 << 18 << 10;
    QTest::newRow("fifth") << 5 << 33 << 15;
    QTest::newRow("sixth") << 6 << 63 << 30;
    QTest::newRow("seventh") << 7 << 93 << 30;
    QTest::newRow("fortieth, never giving up") << 40 << 1083 << 30;
}

// Replays the link loss from the start for each row, calling Tick once per simulated second, so no
// real time passes.
void TstFormsMainRules::reconnectSchedule() {
    QFETCH(int, attempt);
    QFETCH(int, second);
    QFETCH(int, delay);
    QCOMPARE(TReconnectState::DelaySeconds(attempt), delay);
    TReconnectState s;
    QVERIFY(s.LinkLost(false));
    QCOMPARE(s.CountdownText(), QStringLiteral("1秒后进行第1次连接"));
    int at = 0;
    for (int tick = 1; tick <= second; ++tick)
        if (s.Tick() == TReconnectState::TTick::Attempt)
            at = tick;
    // The variable holds the last tick that asked for an attempt, so equality means that the
    // attempt falls exactly on the final second. The counter checked next shows that no earlier
    // attempt was missed or added.
    QCOMPARE(at, second);
    QCOMPARE(s.TryConnectTimes(), attempt);
    QVERIFY(s.Running());
    QCOMPARE(s.PanelText(), QStringLiteral("正在尝试第%1次连接,请稍后！").arg(attempt));
    // The countdown is loaded with the following delay as soon as an attempt starts. After the
    // third attempt, at second 8, it already shows 10 seconds to the fourth.
    QCOMPARE(s.SecondsLeft(), TReconnectState::DelaySeconds(attempt + 1));
    QCOMPARE(s.CountdownText(), QStringLiteral("%1秒后进行第%2次连接")
                                    .arg(TReconnectState::DelaySeconds(attempt + 1))
                                    .arg(attempt + 1));
}

// Walks a single state object through loss, manual attempt, refusal and login; every step relies
// on the state left by the one before.
void TstFormsMainRules::reconnectSequence() {
    TReconnectState s;
    QCOMPARE(s.Tick(), TReconnectState::TTick::Wait); // no loss, no attempt
    // A manual attempt is refused as well while no loss is being handled.
    QVERIFY(!s.AttemptNow());
    QVERIFY(!s.LinkLost(true)); // the login dialog handles its own failures
    QVERIFY(!s.Running());
    QVERIFY(s.LinkLost(false));
    QCOMPARE(s.PanelText(), QStringLiteral("掉线了！正在准备重新连接到服务器！请稍后......"));
    QVERIFY(!s.LinkLost(false)); // a second loss while it runs starts nothing new
    // The first delay is one second, so the first tick attempts at once; the second delay is two
    // seconds, so the next tick still waits.
    QCOMPARE(s.Tick(), TReconnectState::TTick::Attempt);
    QCOMPARE(s.Tick(), TReconnectState::TTick::Wait);

    // "立即重新连接" attempts at once and restarts the countdown from there.
    QVERIFY(s.AttemptNow());
    // A manual attempt counts like a timed one. It is number 2 here, so the countdown starts over
    // with the delay before attempt 3, which is 5 seconds.
    QCOMPARE(s.TryConnectTimes(), 2);
    QCOMPARE(s.SecondsLeft(), 5);

    // A refused attempt says why until the next answer; the attempts go on.
    s.Refused(QStringLiteral("用户名或密码错误！"));
    // The number in the text is that of the refused attempt, and a refusal does not end the
    // sequence.
    QCOMPARE(s.PanelText(), QStringLiteral("第2次连接未成功：用户名或密码错误！"));
    QVERIFY(s.Running());

    // A login ends it; every later loss starts again from the first step.
    s.LoggedIn();
    QVERIFY(!s.Running());
    QCOMPARE(s.TryConnectTimes(), 0);
    // Several drops in a row show that nothing carries over: each must begin with one second and
    // the waiting text, not with a delay grown by the earlier drops.
    for (int drop = 0; drop < 3; ++drop) {
        QVERIFY(s.LinkLost(false));
        QCOMPARE(s.SecondsLeft(), 1);
        QCOMPARE(s.PanelText(), TReconnectState::WaitText());
        QCOMPARE(s.Tick(), TReconnectState::TTick::Attempt);
        // Without this login the sequence would still be running, and LinkLost would return false
        // in the next round.
        s.LoggedIn();
    }
}

// Groups depend on the user's own type and are compared in order, since the position of a group is
// part of the rule.
void TstFormsMainRules::friendGroupsAndTexts() {
    const auto types = [](int own) {
        QList<int> t;
        for (const TFriendGroup& g : FriendGroups(own))
            t << g.UserType;
        return t;
    };
    QCOMPARE(types(1), (QList<int>{3, 4, 2}));
    QCOMPARE(types(2), (QList<int>{3, 1, 4}));
    QCOMPARE(types(3), (QList<int>{3, 1, 4, 2}));
    QCOMPARE(types(4), (QList<int>{3, 1, 2}));
    QCOMPARE(types(99), (QList<int>{3, 2, 4, 1}));
    // An own type without a rule gets no groups at all.
    QVERIFY(FriendGroups(5).isEmpty());
    QCOMPARE(FriendGroups(2).last().Name, QStringLiteral("财富顾问"));
    // The expanded groups come in an order of their own: 4, 2, 3 here, against 3, 4, 2 for the
    // list of groups.
    QCOMPARE(ExpandedFriendGroups(1), (QList<int>{4, 2, 3}));
    QCOMPARE(ExpandedFriendGroups(4), (QList<int>{3}));
    QVERIFY(ExpandedFriendGroups(3).isEmpty());

    TMeInfo f;
    f.UserId = "gw01";
    f.NickName = "王五";
    f.UserType = 4;
    f.Deptid = "01";
    f.PhoneNum = "13800000000";
    // The same friend reads differently by viewer: a customer sees the phone number, service does
    // not, and an administrator gets the department in front.
    QCOMPARE(FriendNodeText(1, f), QStringLiteral("王五[gw01]直线:13800000000"));
    QCOMPARE(FriendNodeText(3, f), QStringLiteral("王五[gw01]"));
    QCOMPARE(FriendNodeText(99, f), QStringLiteral("(01)王五[gw01]"));
    // A phone number made of blanks counts as missing, so the label for it disappears too.
    f.PhoneNum = "  ";
    QCOMPARE(FriendNodeText(1, f), QStringLiteral("王五[gw01]"));

    QCOMPARE(GroupNodeText(QStringLiteral("我的专家"), 1, 2), QStringLiteral("我的专家[1/2]"));
    // GroupNodeName undoes GroupNodeText by cutting the bracketed part, and it also has to cope
    // with empty brackets.
    QCOMPARE(GroupNodeName(QStringLiteral("我的专家[1/2]")), QStringLiteral("我的专家"));
    QCOMPARE(GroupNodeName(QStringLiteral("我的专家[]")), QStringLiteral("我的专家"));
    f.Sex = 1;
    f.IsOnline = true;
    // The picture depends on sex and presence together: sex 1 gives 1 when online and 3 when
    // offline, and sex 0 gives 2 when offline.
    QCOMPARE(FriendPicture(f), 1);
    f.IsOnline = false;
    QCOMPARE(FriendPicture(f), 3);
    f.Sex = 0;
    QCOMPARE(FriendPicture(f), 2);
}

// The list has four entries and two must survive. The user's own record goes although its id is
// written in capitals, and the bare number 7 is skipped because it is not an object.
void TstFormsMainRules::friendListParsing() {
    const QString text =
        QStringLiteral(R"({"userlist":[{"userid":"KH01","nickname":"me"},)"
                       R"({"userid":"zj01","deptid":"01","usertype":2,"sex":1,"nickname":"专家一",)"
                       R"("phonenum":"139","isonline":true,"getcms":true},7,)"
                       R"({"userid":"kf01","usertype":"3"}]})");
    const auto records = ParseFriendList(text, QStringLiteral("kh01"));
    QCOMPARE(records.size(), size_t(2));
    const TMeInfo& zj = *records[0];
    QCOMPARE(zj.UserId, QStringLiteral("zj01"));
    QCOMPARE(zj.Deptid, QStringLiteral("01"));
    QCOMPARE(zj.UserType, 2);
    QCOMPARE(zj.Sex, 1);
    QCOMPARE(zj.NickName, QStringLiteral("专家一"));
    QCOMPARE(zj.PhoneNum, QStringLiteral("139"));
    QVERIFY(zj.IsOnline && zj.IsGetCms);
    QCOMPARE(records[1]->UserType, 0); // a string where a number belongs reads as 0

    // Text that is not JSON, a list of the wrong type and a null string all end in an empty
    // result, so a caller needs no separate error path.
    QVERIFY(ParseFriendList(QStringLiteral("not json"), "kh01").empty());
    QVERIFY(ParseFriendList(QStringLiteral(R"({"userlist":"x"})"), "kh01").empty());
    QVERIFY(ParseFriendList(QString(), "kh01").empty());
}

// Direction matters as much as type: a customer is alerted when an expert comes online but not
// when one leaves, while service and advisers have rows that alert on someone going offline.
void TstFormsMainRules::presenceAlerts_data() {
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("alert");
    QTest::newRow("customer, expert online") << 1 << 2 << true << true;
    QTest::newRow("customer, expert offline") << 1 << 2 << false << false;
    QTest::newRow("customer, service online") << 1 << 3 << true << false;
    QTest::newRow("service, adviser offline") << 3 << 4 << false << true;
    QTest::newRow("service, service online") << 3 << 3 << true << false;
    QTest::newRow("adviser, customer offline") << 4 << 1 << false << true;
    QTest::newRow("adviser, expert online") << 4 << 2 << true << false;
    QTest::newRow("expert, customer online") << 2 << 1 << true << false;
    QTest::newRow("admin, customer online") << 99 << 1 << true << false;
}

void TstFormsMainRules::presenceAlerts() {
    QFETCH(int, own);
    QFETCH(int, type);
    QFETCH(bool, online);
    QFETCH(bool, alert);
    QCOMPARE(PresenceAlertWanted(own, type, online), alert);
}

// The search trims the text, ignores case and looks for a part of the nickname or id. "  Bc "
// becomes "Bc" and is found in "xABCx", while "ZJ0" is found in the id "zj07".
void TstFormsMainRules::friendSearch_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("nickname, other case") << "abc" << true;
    QTest::newRow("id") << "ZJ0" << true;
    QTest::newRow("surrounding blanks") << "  Bc " << true;
    QTest::newRow("no match") << "abd" << false;
    // Every string contains the empty string, so a trimmed blank search would match every friend
    // unless it is ruled out first.
    QTest::newRow("blank") << "   " << false;
    QTest::newRow("empty") << "" << false;
}

void TstFormsMainRules::friendSearch() {
    QFETCH(QString, text);
    QFETCH(bool, found);
    TMeInfo f;
    f.UserId = "zj07";
    f.NickName = "xABCx";
    QCOMPARE(FriendMatches(f, text), found);
}

// The letters in the shown column must follow the order I, P, F, O, H, L, A, because the test
// collects them in that order.
void TstFormsMainRules::friendMenu_data() {
    // Items: I "发送即时消息", P "发送手机短信", F "查看共享文件", O "强制对方下线",
    // H "查看聊天记录", L "查看上线记录", A "所属财富顾问".
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("node"); // 0 nothing, -1 a group, else the friend's type
    QTest::addColumn<QString>("shown");
    QTest::newRow("customer, nothing") << 1 << 0 << "";
    QTest::newRow("customer, group") << 1 << -1 << "";
    QTest::newRow("customer, expert") << 1 << 2 << "IFH";
    QTest::newRow("expert, customer") << 2 << 1 << "FH";
    QTest::newRow("expert, service") << 2 << 3 << "IPFH";
    QTest::newRow("expert, group") << 2 << -1 << "";
    // A group node offers service staff one item, the phone message; the other rows on a group
    // expect nothing.
    QTest::newRow("service, group") << 3 << -1 << "P";
    // The adviser item appears for customer nodes when service or an administrator looks; the
    // adviser row on a customer lacks it, as it lacks the forced logout.
    QTest::newRow("service, customer") << 3 << 1 << "IPFOHLA";
    QTest::newRow("service, expert") << 3 << 2 << "IPFOHL";
    QTest::newRow("admin, customer") << 99 << 1 << "IPFOHLA";
    QTest::newRow("adviser, customer") << 4 << 1 << "IPFHL";
    QTest::newRow("adviser, expert") << 4 << 2 << "IPFH";
    QTest::newRow("adviser, nothing") << 4 << 0 << "";
}

void TstFormsMainRules::friendMenu() {
    QFETCH(int, own);
    QFETCH(int, node);
    QFETCH(QString, shown);
    const TFriendNodeKind kind = node == 0    ? TFriendNodeKind::None
                                 : node == -1 ? TFriendNodeKind::Group
                                              : TFriendNodeKind::Friend;
    // The marker -1 for a group is no user type, so it is raised to 0 before it is passed on; the
    // kind already says that this is a group.
    const TFriendMenuState m = FriendMenuState(own, kind, qMax(node, 0));
    QString got;
    // The first entry names std::pair so that the element type can be deduced; the remaining
    // braces then convert to the same type.
    for (const auto& [flag, letter] : {std::pair{m.SendIm, 'I'},
                                       {m.SendPhone, 'P'},
                                       {m.ShareFiles, 'F'},
                                       {m.ForceOffline, 'O'},
                                       {m.History, 'H'},
                                       {m.ShowLoginLog, 'L'},
                                       {m.ShowAdviser, 'A'}})
        if (flag)
            got += QLatin1Char(letter);
    QCOMPARE(got, shown);
    // Empty must agree with the letters, so a menu with nothing to show can be recognised without
    // testing every flag.
    QCOMPARE(m.Empty(), shown.isEmpty());
}

void TstFormsMainRules::sendRules_data() {
    QTest::addColumn<int>("own");
    QTest::addColumn<bool>("vip");
    QTest::addColumn<int>("peer"); // 0: not in the contact list
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("noDisturb");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refusal");
    const int none = int(TSendRefusal::None), vip = int(TSendRefusal::VipOnly),
              empty = int(TSendRefusal::EmptyText), offline = int(TSendRefusal::PeerOffline),
              quiet = int(TSendRefusal::NoDisturb);
    QTest::newRow("customer to expert, no VIP") << 1 << false << 2 << true << false << "hi" << vip;
    // The text is blank too, so this row fixes the order of the checks: the VIP rule answers
    // before the empty text does.
    QTest::newRow("VIP even before the empty text")
        << 1 << false << 2 << true << false << " " << vip;
    QTest::newRow("VIP customer to expert") << 1 << true << 2 << true << false << "hi" << none;
    QTest::newRow("adviser to expert, no VIP") << 4 << false << 2 << true << false << "hi" << vip;
    // The VIP rule concerns writing to experts; the same customer may write to service without it.
    QTest::newRow("customer to service, no VIP")
        << 1 << false << 3 << true << false << "hi" << none;
    QTest::newRow("blank text") << 3 << false << 1 << true << false << " \r\n " << empty;
    QTest::newRow("offline peer") << 3 << false << 1 << false << false << "hi" << offline;
    // Peer 0 is passed as a null pointer, and a missing contact is treated like one that is
    // offline although the online column says true.
    QTest::newRow("peer outside the list") << 3 << false << 0 << true << false << "hi" << offline;
    QTest::newRow("customer, do not disturb") << 1 << true << 2 << true << true << "hi" << quiet;
    // The setting on the peer holds back the customer in the row above but not service staff.
    QTest::newRow("service ignores do not disturb")
        << 3 << false << 2 << true << true << "hi" << none;
}

void TstFormsMainRules::sendRules() {
    QFETCH(int, own);
    QFETCH(bool, vip);
    QFETCH(int, peer);
    QFETCH(bool, online);
    QFETCH(bool, noDisturb);
    QFETCH(QString, text);
    QFETCH(int, refusal);
    TMeInfo me, other;
    me.UserType = own;
    me.IBTeach = vip;
    other.UserType = peer;
    other.IsOnline = online;
    other.NoDisturb = noDisturb;
    QCOMPARE(int(CheckSend(me, peer ? &other : nullptr, text)), refusal);
    // Two outcomes have no box text: success, and an empty message, which is refused silently.
    const QString box = SendRefusalText(TSendRefusal(refusal));
    QCOMPARE(box.isEmpty(),
             refusal == int(TSendRefusal::None) || refusal == int(TSendRefusal::EmptyText));
}

// Uses three pictures to separate the conditions for sending one: kept is typed and on disk,
// deleted is on disk but no longer typed, and gone is typed but its file has been removed.
void TstFormsMainRules::outgoingMessage() {
    QTemporaryDir dir;
    const auto picture = [&](const char* name, const char* bytes) {
        QFile f(dir.filePath(name));
        // QVERIFY contains a plain return, which would not compile in a lambda that returns an
        // item, so it sits in a void lambda of its own.
        [&] { QVERIFY(f.open(QIODevice::WriteOnly)); }();
        f.write(bytes);
        // The file must be closed first, because PictureNameOf reads it back from disk and
        // buffered bytes would be missing from the digest.
        f.close();
        return TImageItem{PictureNameOf(f.fileName()), f.fileName()};
    };
    const TImageItem kept = picture("a.PNG", "first");
    const TImageItem deleted = picture("b.gif", "second");
    TImageItem gone = picture("c.jpg", "third");
    // Removed after its name was computed, so the markup for it can still be typed into the text
    // below.
    QFile::remove(gone.ImgFile);
    QCOMPARE(kept.Md5, QString::fromLatin1(
                           QCryptographicHash::hash("first", QCryptographicHash::Md5).toHex()));
    // A file that cannot be read gives an empty name instead of the digest of no data.
    QVERIFY(PictureNameOf(gone.ImgFile).isEmpty());

    TMeInfo me, peer;
    me.UserId = "kh01";
    me.NickName = "张三";
    me.UserType = 1;
    peer.UserId = "kf01";
    peer.UserType = 3;
    peer.Deptid = "01";
    const QString text = QStringLiteral("  看 http://x.cn/a 图") + ImgCode(kept.Md5) +
                         ImgCode(gone.Md5) + "\n第二行 ";
    QList<TPictureUpload> uploads;
    const TMessageItem item =
        BuildTalkMessage(me, peer, text, "{\"name\":\"宋体\"}", {kept, deleted, gone}, &uploads);
    QCOMPARE(item.FromUser, QStringLiteral("kh01"));
    QCOMPARE(item.FromUserType, 1);
    QCOMPARE(item.ToUser, QStringLiteral("kf01"));
    QCOMPARE(item.Deptid, QStringLiteral("01"));
    QCOMPARE(item.FontString, QStringLiteral("{\"name\":\"宋体\"}"));
    // Outer blanks are trimmed, inner blanks become non-breaking spaces, the address becomes a
    // link, and the newline gains a non-breaking space and a break tag. Both picture codes stay in
    // the text, even the one whose file is gone.
    QCOMPARE(item.Content,
             QStringLiteral("看&nbsp;<a href=\"http://x.cn/a\" target=\"_blank\"><font "
                            "color=\"#0000ff\">http://x.cn/a</font></a>&nbsp;图") +
                 ImgCode(kept.Md5) + ImgCode(gone.Md5) + QStringLiteral("&nbsp;<br>\n第二行"));
    // Only the picture still typed and still on disk travels and is uploaded.
    QCOMPARE(item.ImgData,
             QStringLiteral("{\"imagelist\":[{\"filename\":\"%1.PNG\"}]}").arg(kept.Md5));
    QCOMPARE(uploads.size(), 1);
    // The upload name is the digest plus the original extension with its capitals kept, while
    // FileName remains the local path to read from.
    QCOMPARE(uploads[0].SaveName, kept.Md5 + ".PNG");
    QCOMPARE(uploads[0].FileName, kept.ImgFile);
    // The upload list may be null when just the text is wanted. With no picture left the result is
    // still valid JSON holding an empty list.
    QCOMPARE(BuildPictureList({deleted}, "no markup", nullptr),
             QStringLiteral("{\"imagelist\":[]}"));
}

// One received message gives two versions: the shown one points every picture at a waiting image,
// and the stored one points at its final place, built from the base address and the listed file
// name.
void TstFormsMainRules::receivedVersions_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("imgData");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    const QString a = "0123456789abcdef0123456789abcdef";
    const auto tag = [](const QString& id, const QString& src) { return ImgTagHtml(id, src); };
    // The code is typed in capitals and the list has lower case, yet they must match; the
    // resulting tag carries the lower-case id from the list.
    QTest::newRow("one picture, markup in capitals")
        << "看[IMG:" + a.toUpper() + "]图"
        << "{\"imagelist\":[{\"filename\":\"" + a + ".jpg\"}]}"
        << "看" + tag(a, "vximg:/WaitImg.gif") + "图"
        << "看" + tag(a, "http://h/images/" + a + ".jpg") + "图";
    // Without a list nothing says which file the code stands for, so it stays in the text as
    // typed.
    QTest::newRow("no picture list") << "[img:" + a + "]"
                                     << ""
                                     << "[img:" + a + "]"
                                     << "[img:" + a + "]";
    QTest::newRow("picture list that is not JSON") << "x"
                                                   << "{oops"
                                                   << "x"
                                                   << "x";
    // Once the JSON is decoded the name contains quotation marks. Placed in the tag it would end
    // the attribute and begin another, so the code has to remain plain text.
    QTest::newRow("a name that would leave the attribute")
        << "[img:x\" onload=\"y]"
        << "{\"imagelist\":[{\"filename\":\"x\\\" onload=\\\"y.png\"}]}"
        << "[img:x\" onload=\"y]"
        << "[img:x\" onload=\"y]";
    // A listed picture is shown where its code stands; without a code in the text it adds nothing.
    QTest::newRow("listed but not typed") << "纯文字"
                                          << "{\"imagelist\":[{\"filename\":\"" + a + ".png\"}]}"
                                          << "纯文字"
                                          << "纯文字";
}

void TstFormsMainRules::receivedVersions() {
    QFETCH(QString, content);
    QFETCH(QString, imgData);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QCOMPARE(TalkDisplayContent(content, imgData, "vximg:/WaitImg.gif"), shown);
    QCOMPARE(TalkStoredContent(content, imgData, "http://h/images/"), stored);
    TMessageItem item;
    item.FromUser = "KH01";
    item.ToUser = "kf01";
    // The peer is the side that is not the user. Ids are compared without regard to case, but the
    // id returned keeps the spelling it has in the message.
    QCOMPARE(TalkPeerOf(item, "kh01"), QStringLiteral("kf01"));
    QCOMPARE(TalkPeerOf(item, "kf01"), QStringLiteral("KH01"));
}

// What did not reach the peer is said in the conversation, a message with its own text.
void TstFormsMainRules::undeliveredLines_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("message") << int(protocol::IM_MESSAGE)
                             << QStringLiteral(
                                    "这条消息未能确认送达对方，请稍后重发：<br/><b>#7</b>");
    QTest::newRow("picture") << int(protocol::IM_IMAGE_UPLOAD_END)
                             << QStringLiteral("图片未能确认送达对方，请稍后重发。");
    QTest::newRow("forced logout")
        << int(protocol::DISCONNECT_USER) << QStringLiteral("强制下线未能确认送达对方。");
}

void TstFormsMainRules::undeliveredLines() {
    QFETCH(int, code);
    QFETCH(QString, expected);
    // The same body is passed for every code, but the message row alone expects to find it again;
    // the other two expect a fixed sentence.
    const QString html = UndeliveredHtml(code, QStringLiteral("<b>#7</b>"));
    QVERIFY2(html.contains(QStringLiteral("【未送达】") + expected), qPrintable(html));
    QVERIFY(html.contains(QLatin1String("color:#FF0000")));
}

// The profile depends on who is looking as well as on the peer. All rows share the peer id zj09
// and the phone number 139, which is where those values in the expected texts come from.
void TstFormsMainRules::talkProfiles_data() {
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("peer");
    QTest::addColumn<int>("sex");
    // Role caption|page|desc|desc2|link, share files, risk notice
    QTest::addColumn<QString>("profile");
    // Service sees the customer's phone number, while the expert in the next row gets an empty
    // description. The page follows the sex: 1 gives cwoman and 0 gives cman.
    QTest::newRow("customer, seen by service") << 3 << 1 << 1 << "客户|cwoman|手机：139|||";
    QTest::newRow("customer, seen by an expert") << 2 << 1 << 0 << "客户|cman||||";
    // The page of an expert is named after the user id, and this is the one row that expects all
    // three flags.
    QTest::newRow("expert")
        << 1 << 2 << 0
        << "专家|zj09|点击专家照片，访问专家实战经验宝藏|点击此处，访问专家档案|"
           "link share risk|";
    QTest::newRow("service")
        << 1 << 3 << 0
        << "Vornex客服|zj09|Vornex，真诚为您服务！|让全球每一位投资者都可以方便"
           "的获取最满意的专家服务||";
    QTest::newRow("adviser")
        << 1 << 4 << 1 << "财富顾问|guwen|我是您的私人财富顾问，真诚为您服务！|私人服务热线：139||";
    QTest::newRow("administrator") << 3 << 99 << 0
                                   << "超级管理员|service|Vornex，真诚为您服务！|让全球每一位投资者"
                                      "都可以方便的获取最满意的专家服务||";
}

void TstFormsMainRules::talkProfiles() {
    QFETCH(int, own);
    QFETCH(int, peer);
    QFETCH(int, sex);
    QFETCH(QString, profile);
    TMeInfo me, other;
    me.UserType = own;
    other.UserType = peer;
    other.Sex = sex;
    other.UserId = "zj09";
    other.PhoneNum = "139";
    const TTalkProfile p = TalkProfile(me, other);
    QStringList flags;
    if (p.Desc2IsLink)
        flags << "link";
    if (p.ShowShareFiles)
        flags << "share";
    if (p.RiskNotice)
        flags << "risk";
    // The empty last element supplies the closing bar, so a profile always has five bars and an
    // empty field keeps its place.
    QCOMPARE(
        QStringList({p.RoleCaption, p.PageName, p.Desc, p.Desc2, flags.join(' '), ""}).join('|'),
        profile);
}

void TstFormsMainRules::optionsRoundTrip() {
    QTemporaryDir dir;
    const QString file = dir.filePath("user.db");
    TMainOptions defaults;
    // The file does not exist yet, so loading must leave every option at its default.
    defaults.Load(file);
    QVERIFY(defaults.IsOpenMessage && defaults.IsOpenRoomSound && defaults.IsOpenImSound);
    QCOMPARE(defaults.IMMessageFont.Name, QStringLiteral("宋体"));
    QCOMPARE(defaults.IMMessageFont.Size, 12);
    QCOMPARE(defaults.IMMessageFont.Color, 8388736);
    QCOMPARE(defaults.CloseAction, TCloseAction::Ask);

    TMainOptions o;
    o.IsOpenMessage = false;
    o.CloseAction = TCloseAction::ToTray;
    o.IMMessageFont.Bold = true;
    o.IMMessageFont.Size = 14;
    o.Save(file);
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("Public", "IsOpenMessage", "?"), QStringLiteral("0"));
    QCOMPARE(ini.ReadString("IMFont", "Bold", "?"), QStringLiteral("1"));
    // The section is stored as ImFont, and this lookup is case-sensitive. The read above succeeded
    // with IMFont, so the ini class itself ignores case in section names.
    QVERIFY(ini.ReadSections().contains(QStringLiteral("ImFont")));
    TMainOptions back;
    back.Load(file);
    // One switch was saved as off and the other kept its default, so a mix-up of keys between them
    // would show here.
    QVERIFY(!back.IsOpenMessage && back.IsOpenImSound);
    QVERIFY(back.IMMessageFont.Bold);
    QCOMPARE(back.IMMessageFont.Size, 14);
    QCOMPARE(back.CloseAction, TCloseAction::ToTray);
    // A value the program never writes asks again.
    ini.WriteInteger("Public", "CloseAction", 7);
    // The object still holds ToTray from the load before, so an unknown number must actively reset
    // the choice and not leave the old one standing.
    back.Load(file);
    QCOMPARE(back.CloseAction, TCloseAction::Ask);
}

// The objects have no parent and are deleted by the test itself; the registry merely has to notice
// when one disappears.
void TstFormsMainRules::windowRegistry() {
    TWindowRegistry<QObject> registry;
    auto* a = new QObject;
    auto* b = new QObject;
    // The two keys differ in case alone, and the second entry does not replace the first: it hides
    // it until it is gone.
    registry.Add("zj01", a);
    registry.Add("ZJ01", b);
    QCOMPARE(registry.Find("Zj01"), b); // newest first, without regard to case
    int created = 0;
    // The factory must not run when a window is found, which the counter proves; otherwise each
    // lookup would create a second window.
    QCOMPARE(registry.FindOrAdd("zj01",
                                [&] {
                                    ++created;
                                    return new QObject;
                                }),
             b);
    QCOMPARE(created, 0);
    delete b; // a window gone without deregistering drops out
    QCOMPARE(registry.Find("zj01"), a);
    // Removal goes by object and not by key, so another window under the same key would stay
    // registered.
    registry.Remove(a);
    QCOMPARE(registry.Find("zj01"), nullptr);
    QObject* c = registry.FindOrAdd("kh01", [] { return new QObject; });
    QVERIFY(c);
    // The first object was removed and the second dropped out when it was deleted, which leaves
    // just the new one.
    QCOMPARE(registry.Count(), 1);
    // A factory that yields null registers nothing, so the count must stay at 1.
    QCOMPARE(registry.FindOrAdd("kf01", [] { return nullptr; }), nullptr);
    QCOMPARE(registry.Count(), 1);
    delete a;
    delete c;
}

// Placement is judged against two screens: the primary with 1280 by 1000 at the origin, and a
// second with 1024 by 768 to its right.
void TstFormsMainRules::windowPlacement_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("kept");
    QTest::newRow("never saved") << QRect() << false << false;
    QTest::newRow("on the screen") << QRect(100, 80, 700, 500) << false << true;
    QTest::newRow("maximised there") << QRect(100, 80, 700, 500) << true << true;
    QTest::newRow("on the second screen") << QRect(1400, 100, 600, 400) << false << true;
    // The window ends at x=-600+700=100 and y=-400+500=100, so a piece of 100 by 100 is still
    // visible, and that is enough.
    QTest::newRow("a corner left to grab") << QRect(-600, -400, 700, 500) << false << true;
    // Just 50 pixels of width remain, over the full height of 500. That is a larger area than in
    // the row above, so the visible width decides here and not the area.
    QTest::newRow("too little left to grab") << QRect(-650, 100, 700, 500) << false << false;
    QTest::newRow("off every screen") << QRect(5000, 5000, 700, 500) << false << false;
    // A width of 3000 exceeds even both screens side by side, which together have 2304.
    QTest::newRow("larger than any screen") << QRect(0, 0, 3000, 500) << false << false;
}

void TstFormsMainRules::windowPlacement() {
    QFETCH(QRect, saved);
    QFETCH(bool, maximized);
    QFETCH(bool, kept);
    const QRect primary(0, 0, 1280, 1000);
    const TWindowPlacement place =
        PlaceWindow({saved, maximized}, {primary, QRect(1280, 0, 1024, 768)}, primary);
    // A rejected rectangle is replaced by the whole primary screen and the window opens maximised,
    // whatever the saved flag said; an accepted one keeps both values.
    QCOMPARE(place.Normal, kept ? saved : primary);
    QCOMPARE(place.Maximized, kept ? maximized : true);
}

void TstFormsMainRules::windowPlacementRoundTrip() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("VXOption.ini"));
    // A missing file gives an invalid rectangle, the same input that PlaceWindow gets in the row
    // for a window that was never saved.
    QVERIFY(!TWindowPlacement::Load(file, QStringLiteral("MainForm")).Normal.isValid());
    // The negative x has to survive the text form, since a window may lie partly off the left
    // edge. It is read back under a lower-case name to show that case is ignored.
    TWindowPlacement{QRect(-5, 20, 800, 600), true}.Save(file, QStringLiteral("MainForm"));
    const TWindowPlacement back = TWindowPlacement::Load(file, QStringLiteral("mainform"));
    QCOMPARE(back.Normal, QRect(-5, 20, 800, 600));
    QVERIFY(back.Maximized);
}

// This main creates a QCoreApplication without a GUI, so code tested here must not create widgets
// or pixmaps.
QTEST_GUILESS_MAIN(TstFormsMainRules)
#include "tst_forms_main_rules.moc"
