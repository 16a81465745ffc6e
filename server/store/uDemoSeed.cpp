/*
 * Fills a database with a small demo: user types, one department, accounts of each role, goods,
 * expert and customer relations, expert records and two chat rooms. SeedDemo does it all in one
 * transaction and looks for each row by its key before inserting it, so it can run again on a
 * seeded database without doubling rows. TSeeder carries the first failure through to the end,
 * where a single check decides between commit and rollback.
 */
#include "store/uDemoSeed.h"

#include "link/uUserRights.h"
#include "shell/uPasswordHash.h"
#include "store/uServerDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>

namespace {

const QString StaffModules = QStringLiteral("0,1,2,3,4,5,7,8,9,10,21,22,23,25,26,80,81,88,89,91");
const QString ExpertModules = QStringLiteral("0,2,3,4,5,7,8,10,80,88,89");
const QString CustomerModules = QStringLiteral("0,2,3,4,5,7,8,10");
// The VIP customer also has the trade model tied to the rooms' instructions.
const QString VipCustomerModules = CustomerModules + QStringLiteral(",80");
const QString WelcomeNotice = QStringLiteral(
    "<DIV style=\"\"line-height:100%;padding-left:10px; padding-bottom:0px;padding-top:6px;;"
    "font-family:宋体;color:#FF0000;font-size:12pt;text-decoration:\"\">欢迎光临本互动区！ </DIV>");

// Modules is a reference, so it must name a string that outlives the array, as the module lists
// above do. Vip sets both the IBTeach flag and the VIP dates.
struct TDemoAccount {
    const char* Id;
    const char* Name;
    int Type;
    const QString& Modules;
    const char* Mobile;
    bool UseFlag;
    bool Vip;
    const char* Superior;
    int Sms;
};

// After the first failed statement Missing answers false and Run does nothing, so the rest of the
// seeding falls through without touching the database. This is why the callers below do not check
// each step.
class TSeeder {
public:
    TSeeder(TServerDatabase& db)
        : FDb(db)
        , FQuery(db.Db()) {}

    bool Missing(const QString& sql, const QVariantList& key) {
        return FOk && FDb.Scalar(sql, key).toInt() == 0;
    }
    void Run(const QString& sql, const QVariantList& values) {
        if (FOk)
            FOk = FDb.Exec(FQuery, sql, values);
    }
    bool Ok() const { return FOk; }

private:
    TServerDatabase& FDb;
    QSqlQuery FQuery;
    bool FOk = true;
};

} // namespace

bool SeedDemo(TServerDatabase& db, const QString& password, int iterations, QString* error) {
    // Refused before the transaction starts, so there is nothing to roll back.
    if (password.isEmpty()) {
        if (error)
            *error = QStringLiteral("the demo needs a password (--demo-password)");
        return false;
    }
    db.Db().transaction();
    TSeeder s(db);
    using namespace usertype;
    const QList<QPair<int, QString>> types{{Customer, QStringLiteral("客户")},
                                           {Expert, QStringLiteral("专家")},
                                           {Service, QStringLiteral("Vornex客服")},
                                           {Adviser, QStringLiteral("财富顾问")},
                                           {Admin, QStringLiteral("超级管理员")}};
    for (const auto& [id, name] : types)
        if (s.Missing(QStringLiteral("SELECT COUNT(*) FROM T_OperType WHERE TypeID = ?"), {id}))
            s.Run(QStringLiteral("INSERT INTO T_OperType (TypeID, TypeName) VALUES (?, ?)"),
                  {id, name});
    // The department's fixed id "01" is repeated in the accounts, expert records and rooms below;
    // a change has to be made in all of them.
    if (s.Missing(QStringLiteral("SELECT COUNT(*) FROM T_Dept WHERE DeptID = ?"), {"01"}))
        s.Run(QStringLiteral("INSERT INTO T_Dept (DeptID, DeptName, DeptEnumModule, ChatRoomNums, "
                             "ChatManNums, Notes, SmsNum) VALUES (?, ?, ?, 10, 500, ?, 1000)"),
              {"01", QStringLiteral("演示部门"), StaffModules, QStringLiteral("演示")});

    const QDate today = QDate::currentDate();
    const TDemoAccount accounts[] = {
        {"admin", "系统管理员", Admin, StaffModules, "", true, false, "", 100},
        {"kf01", "客服小林", Service, StaffModules, "13800000001", true, false, "", 100},
        {"gw01", "顾问老周", Adviser, StaffModules, "13800000002", true, false, "", 100},
        {"zj01", "王专家", Expert, ExpertModules, "13800000003", true, false, "", 50},
        {"zj02", "李专家", Expert, ExpertModules, "13800000004", true, false, "", 50},
        {"kh01", "客户张三", Customer, CustomerModules, "13900000001", true, false, "gw01", 10},
        {"kh02", "客户李四", Customer, VipCustomerModules, "13900000002", true, true, "gw01", 10},
        {"kh03", "客户王五", Customer, CustomerModules, "13900000003", false, false, "gw01", 0},
        {"kh04", "客户赵六", Customer, CustomerModules, "13900000004", true, false, "gw01", 0},
    };
    // kh04 has no customer record yet: the back office's customer window adds it.
    const QString withoutRecord = QStringLiteral("kh04");
    for (const TDemoAccount& a : accounts) {
        const QString id = QLatin1String(a.Id);
        // An account that exists is left as it is, customer record included. Seeding again with
        // another password therefore does not change the password of accounts already there.
        if (!s.Missing(QStringLiteral("SELECT COUNT(*) FROM t_operator WHERE OperID = ?"), {id}))
            continue;
        // Sex, login count and IBOperID are literals in the SQL, so fifteen bound values fill
        // eighteen columns; keep the order when adding one. The admin gets a null department, the
        // others "01". A VIP's period runs from midnight today to the same day next year, and
        // everyone else has null dates.
        s.Run(QStringLiteral("INSERT INTO t_operator (OperID, OperName, OperSex, Type, EnumModule, "
                             "DeptID, Notes, Mobile1, UseFlag, IBTeach, SmsNum, RegDate, "
                             "logintimes, UpOperID, IBOperID, VipSDate, VipEDate, Password) VALUES "
                             "(?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, '', ?, ?, ?)"),
              {id, QString::fromUtf8(a.Name), a.Type, a.Modules,
               a.Type == Admin ? QVariant() : QVariant(QStringLiteral("01")),
               QStringLiteral("演示账号"), QString::fromLatin1(a.Mobile), a.UseFlag ? 1 : 0,
               a.Vip ? 1 : 0, a.Sms, QDateTime::currentDateTime(), QString::fromLatin1(a.Superior),
               a.Vip ? QVariant(QDateTime(today, QTime(0, 0))) : QVariant(),
               a.Vip ? QVariant(QDateTime(today.addYears(1), QTime(0, 0))) : QVariant(),
               passwordhash::Hash(password, iterations)});
        // The adviser stands both here as BOperID and in the account as UpOperID. Contacts thus
        // finds kh01 to kh03 for gw01 in two ways and lists them once through its UNION, while
        // kh04 is found by UpOperID alone.
        if (a.Type == Customer && id != withoutRecord)
            s.Run(
                QStringLiteral("INSERT INTO t_customer (OperID, BOperID, Property, CustName, Sex, "
                               "Mobile1, RegDate, IfVornex) VALUES (?, ?, 0, ?, 1, ?, ?, 0)"),
                {id, QString::fromLatin1(a.Superior), QString::fromUtf8(a.Name),
                 QString::fromLatin1(a.Mobile), QDateTime::currentDateTime()});
    }
    // The code in typeen is the key that decides whether a product is already there; the expert
    // records below name their goods by the same codes.
    const QList<std::tuple<const char*, const char*, const char*>> goods{
        {"cu", "铜", "上海期货交易所"},   {"al", "铝", "上海期货交易所"},
        {"au", "黄金", "上海期货交易所"}, {"ag", "白银", "上海期货交易所"},
        {"ru", "橡胶", "上海期货交易所"}, {"m", "豆粕", "大连商品交易所"},
        {"a", "豆一", "大连商品交易所"},  {"SR", "白糖", "郑州商品交易所"},
        {"CF", "棉花", "郑州商品交易所"}, {"IF", "沪深300", "中国金融期货交易所"}};
    for (const auto& [code, name, exchange] : goods)
        if (s.Missing(QStringLiteral("SELECT COUNT(*) FROM t_goods WHERE typeen = ?"), {code}))
            s.Run(QStringLiteral("INSERT INTO t_goods (typeen, type, belong) VALUES (?, ?, ?)"),
                  {code, QString::fromUtf8(name), QString::fromUtf8(exchange)});
    // kh02 is related to both experts, kh01 to one, and kh03 and kh04 to none, so their contact
    // lists show different numbers of experts. GetSms starts at 0: Subscribers returns nobody
    // until SetSubscription switches a relation on.
    const QList<QPair<const char*, const char*>> relations{
        {"zj01", "kh01"}, {"zj01", "kh02"}, {"zj02", "kh02"}};
    for (const auto& [expert, customer] : relations)
        if (s.Missing(QStringLiteral("SELECT COUNT(*) FROM t_userrel WHERE expertid = ? AND "
                                     "custid = ?"),
                      {expert, customer}))
            s.Run(
                QStringLiteral("INSERT INTO t_userrel (expertid, custid, GetSms) VALUES (?, ?, 0)"),
                {expert, customer});

    // The expert records whose photos the demo web site has (record number + ".jpg").
    const QList<std::tuple<int, const char*, const char*, const char*>> experts{
        {1, "zj01", "王建国", "十五年期货实战经验，擅长金属与能化品种的趋势交易。"},
        {2, "zj02", "李文华", "专注农产品与股指期货，注重风险控制。"}};
    // The record number is given explicitly because the photo's file name is built from it: record
    // 1 gets "1.jpg". It also selects the trading method and goods, 2 with "cu,al" for the first
    // expert and 1 with "m,IF" for the second.
    for (const auto& [no, id, name, intro] : experts)
        if (s.Missing(QStringLiteral("SELECT COUNT(*) FROM t_expert WHERE operid = ?"), {id}))
            s.Run(QStringLiteral("INSERT INTO t_expert (No, operid, DeptID, ExpName, Intro, Sex, "
                                 "TradeMethod, TradeGoods, Photo, RegDate) VALUES "
                                 "(?, ?, '01', ?, ?, 1, ?, ?, ?, ?)"),
                  {no, id, QString::fromUtf8(name), QString::fromUtf8(intro), no == 1 ? 2 : 1,
                   no == 1 ? QStringLiteral("cu,al") : QStringLiteral("m,IF"),
                   QString::number(no) + QStringLiteral(".jpg"), QDateTime(today, QTime(0, 0))});

    // The client puts a room's name in brackets itself; the kind of room ("实盘指导") stays in
    // the name for its colour in the room list.
    const QList<std::tuple<const char*, QString, QString>> rooms{
        {"zj01", QStringLiteral("王专家的实盘指导"), QStringLiteral("【实盘指导】王专家的互动区")},
        {"zj02", QStringLiteral("李专家的内部测评"), QStringLiteral("【内部测评】李专家的互动区")}};
    for (const auto& [host, name, earlier] : rooms) {
        if (!s.Missing(QStringLiteral("SELECT COUNT(*) FROM T_ChatRoom WHERE UserID = ?"),
                       {host})) {
            // A demo seeded before keeps its data but not the bracketed name.
            s.Run(QStringLiteral("UPDATE T_ChatRoom SET RoomName = ? WHERE UserID = ? AND "
                                 "RoomName = ?"),
                  {name, host, earlier});
            continue;
        }
        s.Run(QStringLiteral(
                  "INSERT INTO T_ChatRoom (RoomName, UserID, CreateTime) VALUES (?, ?, ?)"),
              {name, host,
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        // The new room's key is read back for the vx_room row, so this has to stand between the
        // two inserts. The host had no room before, so the highest RoomID under that user is the
        // one just added, visible here because the same connection reads inside its own
        // transaction.
        const QVariant roomId = db.Scalar(
            QStringLiteral("SELECT MAX(RoomID) FROM T_ChatRoom WHERE UserID = ?"), {host});
        const bool locked = QLatin1String(host) == QLatin1String("zj02");
        s.Run(QStringLiteral("INSERT INTO vx_room (RoomID, DeptID, RoomPwd, Mark, Notice, "
                             "AssistantList, BackList, WorkUser) VALUES (?, '01', ?, ?, ?, '', '', "
                             "'admin')"),
              {roomId, locked ? password : QString(), name + QStringLiteral("欢迎你！"),
               WelcomeNotice});
    }
    // The commit is tried only if every statement succeeded. A failed statement and a failed
    // commit both end in the rollback, which takes back all rows of this run, so a later attempt
    // starts from the same state.
    if (!s.Ok() || !db.Db().commit()) {
        db.Db().rollback();
        if (error)
            *error = QStringLiteral("seeding the demo failed (see Log.txt)");
        return false;
    }
    return true;
}
