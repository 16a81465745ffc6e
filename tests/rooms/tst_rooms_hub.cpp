// The room list's events against rooms that are open or not: what is written, stored, sounded
// and sent, the rights changes, and entering again after the link dropped. Room windows are
// fakes that record what reaches them.

#include "link/uKestAppClient.h"
#include "render/uClientFuns.h"
#include "render/uDataManage.h"
#include "render/uPictureSources.h"
#include "rooms/uChatRoomState.h"
#include "rooms/uRoomHub.h"
#include "rooms/uRoomView.h"
#include "shell/uPathInfo.h"
#include "support/FakeMusicLib.h"
#include "tools/uMusicPlay.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plays the room window towards the hub. The state is a real TChatRoomState, so rights lists,
// users and music flags behave as in the program, while written lines, images and saves are kept
// for the test to read.
class TFakeRoom : public TRoomView {
public:
    explicit TFakeRoom(const TMeInfo& Me)
        : FState(Me) {}

    TChatRoomState& State() override { return FState; }
    QString Caption() const override { return FCaption; }
    void EnableAllControl(bool ABool) override { Enabled = ABool; }
    void UpdateControl(int, const QString&) override {}
    void SetRoomItem(const TRoomItem&) override {}
    void WriteStrToWeb(TInfoType InfoType, const QString& Str) override {
        Writes << qMakePair(InfoType, Str);
    }
    void LoadCustomImage(const QString& Name) override { Images << Name; }
    void SaveRoomConfig() override { ++Saved; }
    // Stands for the option that lets instructions through to the trade model; tests switch it by
    // setting Trade.
    bool TradeModelLinked() const override { return Trade; }

    int Count(TInfoType Type) const {
        return int(std::count_if(Writes.begin(), Writes.end(),
                                 [&](const auto& w) { return w.first == Type; }));
    }
    // Searches from the newest line back. With no line of that type the result is an empty string,
    // so a check for expected text fails instead of reading past the list.
    QString Last(TInfoType Type) const {
        for (auto it = Writes.crbegin(); it != Writes.crend(); ++it)
            if (it->first == Type)
                return it->second;
        return QString();
    }

    TChatRoomState FState;
    QString FCaption;
    QList<QPair<TInfoType, QString>> Writes;
    QStringList Images;
    bool Enabled = false;
    bool Trade = false;
    int Saved = 0;
};

// Returned as a unique_ptr because DoAddRoomItem takes the row over; a test that needs changes
// makes them before handing it on. The default creator zj01 is a different user from the client's
// own kh01.
std::unique_ptr<TRoomItem> Room(int Id, const QString& Creator = QStringLiteral("zj01")) {
    auto r = std::make_unique<TRoomItem>();
    r->RoomID = Id;
    r->RoomName = QStringLiteral("【实盘指导】房间%1").arg(Id);
    r->CreateUser = Creator;
    r->Deptid = QStringLiteral("01");
    r->Notice = QStringLiteral("<b>公告</b>");
    return r;
}

std::unique_ptr<TMeInfo> Person(const QString& Id, int Type) {
    auto u = std::make_unique<TMeInfo>();
    u->UserId = Id;
    u->UserType = Type;
    u->NickName = Id + QStringLiteral("昵称");
    return u;
}

// A public, live message from a type 2 user; tests set the private, history or picture fields on
// the result.
TMessageItem Message(int Room, const QString& From, const QString& Content) {
    TMessageItem m;
    m.RoomID = Room;
    m.Deptid = QStringLiteral("01");
    m.FromUser = From;
    m.FromNickName = From;
    m.FromUserType = 2;
    m.Content = Content;
    m.CreateDate = QStringLiteral("2024-03-01 10:00:00");
    return m;
}

} // namespace

class TstRoomsHub : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void enteringOpensOneTabPerRoom();
    void refusedEntryClosesTheRoom();
    void messagesAreShownStoredAndSounded();
    void historyItemsAreNeitherStoredNorSounded();
    void picturesWaitInThePaneAndAreFinalInTheStore();
    void remotePicturesAreNotShownButStored_data();
    void remotePicturesAreNotShownButStored();
    void instructionsGoToTheLabAndTheTradeModel();
    void newInstructionsOfOthersAreAnnounced();
    void eventsForRoomsThatAreNotOpen();
    void kickWhileOpen();
    void assistantWithAndWithoutTheWindow();
    void presenceAndCounts();
    void musicFollowsTheRoomAndStopsWhenTheCreatorLeaves();
    void deletionAndEdits();
    void disconnectEntersTheRoomsAgain();

private:
    // Gives -1 when the query fails, so a missing table cannot pass for an empty one with 0 rows.
    int StoredRows(const char* Table);
    // Takes a room through the whole entry: the row is added, entered, and then confirmed by an
    // answer naming the own user. The returned pointer belongs to FViews.
    TFakeRoom* Open(int RoomID);

    QTemporaryDir FBin;
    QStringList FMusicCalls; // outlives the client's player
    // The hub is constructed on references to the client and the store, so both have to exist
    // before it and go after it.
    std::unique_ptr<TKestAppClient> FClient;
    std::unique_ptr<TDataManage> FStore;
    std::unique_ptr<TRoomHub> FHub;
    // Owns the fakes for the length of one test, even when the hub has given them up, so a pointer
    // from Open stays readable after a kick or a disconnect. Growth of the vector moves the
    // unique_ptrs, not the rooms.
    std::vector<std::unique_ptr<TFakeRoom>> FViews;
    QStringList FDestroyed;
    QStringList FBoxes;
    QStringList FHints;
    QStringList FSounds;
    QStringList FTradeModel;
    QString FPassword;
    bool FPasswordGiven = true;
    int FFlashes = 0;
};

void TstRoomsHub::initTestCase() {
    QVERIFY(FBin.isValid());
    // Has to come first: the sound file paths below are asked from PathInfo and should lie in the
    // temporary folder.
    SetPathInfoBinPath(FBin.path());
    for (const QString& file : {PathInfo().PubMessageSoundFile(), PathInfo().MessageSoundFile(),
                                PathInfo().CmdSoundFile()}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // Set once for all tests. Sounds are recorded by file name alone, so nothing is played and the
    // temporary path does not enter the comparisons.
    SetSoundPlayer([this](const QString& File) { FSounds << QFileInfo(File).fileName(); });
}

void TstRoomsHub::init() {
    FClient = std::make_unique<TKestAppClient>();
    // Lower case here on purpose for the checks: several tests send KH01 and expect it to be
    // treated as the same user.
    FClient->MeInfo.UserId = QStringLiteral("kh01");
    FClient->MeInfo.UserType = 1;
    FClient->ImageWebRoot = QStringLiteral("http://pics/");
    FStore = std::make_unique<TDataManage>();
    FStore->SetUserID(QStringLiteral("kh01"));
    FHub = std::make_unique<TRoomHub>(*FClient, *FStore);
    // Hands the hub a bare pointer and keeps ownership in FViews. Id, creator, department and both
    // rights lists are copied from the row into the state, because the tests follow how the two
    // copies change afterwards.
    FHub->CreateRoomView = [this](const TRoomItem& RoomItem) {
        auto view = std::make_unique<TFakeRoom>(FClient->MeInfo);
        view->FCaption = RoomItem.RoomName;
        TChatRoomState& s = view->State();
        s.RoomID = RoomItem.RoomID;
        s.CreateUser = RoomItem.CreateUser;
        s.Roomdeptid = RoomItem.Deptid;
        s.BackList = RoomItem.BackList;
        s.SetAssistantList(RoomItem.AssistantList);
        FViews.push_back(std::move(view));
        return FViews.back().get();
    };
    // Notes the room id without deleting the fake. FDestroyed therefore also shows the order in
    // which rooms were closed.
    FHub->DestroyRoomView = [this](TRoomView* View) {
        FDestroyed << QString::number(View->State().RoomID);
    };
    // Each box is answered with true, so a question counts as confirmed.
    FHub->MessageBox = [this](const QString& Text, const QString& Title, TMsgIcon) {
        FBoxes << Title + QLatin1Char(':') + Text;
        return true;
    };
    FHub->ShowHintNotice = [this](const QString& Title, const QString& Html) {
        FHints << Title + QLatin1Char(':') + Html;
    };
    FHub->AskRoomPassword = [this](QString& Password) {
        Password = FPassword;
        return FPasswordGiven;
    };
    FHub->IsRoomSoundOn = [] { return true; };
    FHub->FlashRoomTab = [this](TRoomView*) { ++FFlashes; };
    FHub->ShowCmdStr = [this](const QString& Hide, const QString& From) {
        FTradeModel << Hide + QLatin1Char('@') + From;
    };
}

void TstRoomsHub::cleanup() {
    // The hub goes first since it refers to the views, the store and the client. The record file
    // is removed once the store is gone, so the next test starts with empty tables.
    FHub.reset();
    FViews.clear();
    FStore.reset();
    FClient.reset();
    QFile::remove(PathInfo().GetUserRecordDataFile(QStringLiteral("kh01")));
    FDestroyed.clear();
    FBoxes.clear();
    FHints.clear();
    FSounds.clear();
    FTradeModel.clear();
    FMusicCalls.clear();
    FFlashes = 0;
    FPasswordGiven = true;
}

int TstRoomsHub::StoredRows(const char* Table) {
    // A table name cannot be bound as a query parameter, hence the concatenation; the callers pass
    // literals.
    QSqlQuery q(FStore->GetAdoCon());
    return q.exec(QStringLiteral("select count(*) from ") + QLatin1String(Table)) && q.next()
               ? q.value(0).toInt()
               : -1;
}

// The room's row, then an entry the server confirmed.
TFakeRoom* TstRoomsHub::Open(int RoomID) {
    FHub->DoAddRoomItem(Room(RoomID));
    // EnterRoom takes a row index, not a room id, so the id is looked up first.
    FHub->EnterRoom(FHub->Rooms().FindRow(RoomID));
    TRoomItem entered = *Room(RoomID);
    entered.UserCount = 1;
    // The person carries the client's own id, which makes this the answer to the own entry and not
    // the arrival of another member.
    FHub->DoEnterRoom(Person(FClient->MeInfo.UserId, FClient->MeInfo.UserType), entered, true, {});
    // The cast holds because CreateRoomView makes nothing but TFakeRoom; if no room was opened the
    // null pointer stays null.
    return static_cast<TFakeRoom*>(FHub->FindRoomForm(RoomID));
}

void TstRoomsHub::enteringOpensOneTabPerRoom() {
    TFakeRoom* room = Open(1);
    QVERIFY(room && room->Enabled);
    QCOMPARE(room->Count(IT_UserLogin), 1);
    QCOMPARE(room->Last(IT_Notice), QStringLiteral("<b>公告</b>"));
    // There is no server in these tests, so what the hub sends is measured by how far the pending
    // count grows. Here it must not grow at all.
    const int sent = FClient->PendingSendCount();
    FHub->EnterRoom(FHub->Rooms().FindRow(1)); // a second double-click only switches to the tab
    QCOMPARE(FViews.size(), size_t(1));
    QCOMPARE(FClient->PendingSendCount(), sent);
    // -1 is what FindRow gives for an unknown id, so it must be harmless to pass on.
    FHub->EnterRoom(-1);
    QCOMPARE(FViews.size(), size_t(1));

    // A locked room asks; a cancelled prompt opens nothing.
    auto locked = Room(2);
    locked->NeedPwd = true;
    FHub->DoAddRoomItem(std::move(locked));
    FPasswordGiven = false;
    FHub->EnterRoom(FHub->Rooms().FindRow(2));
    QVERIFY(!FHub->FindRoomForm(2));
    FPasswordGiven = true;
    FHub->EnterRoom(FHub->Rooms().FindRow(2));
    QVERIFY(FHub->FindRoomForm(2));

    // The blacklist is tested locally, whatever the case.
    auto barred = Room(3);
    // The list holds ids separated by bars; the second one is the own user in upper case.
    barred->BackList = QStringLiteral("x|KH01|");
    FHub->DoAddRoomItem(std::move(barred));
    FHub->EnterRoom(FHub->Rooms().FindRow(3));
    QVERIFY(!FHub->FindRoomForm(3));
    // A single box also shows that cancelling the password prompt earlier gave no message.
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示:您已经被加入该直播间的黑名单了！")});
}

void TstRoomsHub::refusedEntryClosesTheRoom() {
    FHub->DoAddRoomItem(Room(1));
    // The tab opens at once, before the server has answered; that is why a refusal has something
    // to close.
    FHub->EnterRoom(0);
    QVERIFY(FHub->FindRoomForm(1));
    TRoomItem refused;
    refused.RoomID = 1;
    // A refusal brings no person and a room item with just the id, so the hub has to find the
    // window by RoomID and must not touch the null user.
    FHub->DoEnterRoom(nullptr, refused, false, QStringLiteral("直播间密码错误！"));
    QVERIFY(!FHub->FindRoomForm(1));
    QCOMPARE(FDestroyed, QStringList{"1"});
    QCOMPARE(FBoxes, QStringList{QStringLiteral("系统提示:直播间密码错误！")});
}

void TstRoomsHub::messagesAreShownStoredAndSounded() {
    TFakeRoom* room = Open(1);
    // Gives the room a name for zj01. The private line below uses it: the recipient's id turns
    // into 王专家 in the heading.
    room->State().SetUserInfoList(QStringLiteral(
        "{\"userlist\":[{\"userid\":\"zj01\",\"usertype\":2,\"username\":\"王专家\"}]}"));
    // Three things in one text: the script element must vanish, the plain words must stay, and the
    // face code must become a picture whose file is spelled 01.Gif.
    FHub->DoRecMes(Message(1, "zj01", "<script>x()</script>看多[face:01.gif]"));
    const QString shown = room->Last(IT_PubMes);
    QVERIFY(shown.contains(QStringLiteral("看多")));
    QVERIFY(!shown.contains(QStringLiteral("script")));
    QVERIFY(shown.contains(QStringLiteral("01.Gif")));
    QCOMPARE(StoredRows("T_RoomMessages"), 1);
    QCOMPARE(FSounds, QStringList{"PubMes.wav"});
    QCOMPARE(FFlashes, 1);

    // A private line is named after the recipient; the own echo plays nothing.
    TMessageItem mine = Message(1, "KH01", "hi");
    mine.IsAlone = true;
    mine.ToUser = QStringLiteral("zj01");
    mine.FromUserType = 1;
    FHub->DoRecMes(mine);
    QVERIFY(room->Last(IT_AloneMes).contains(QStringLiteral("我对王专家说")));
    // Still the one sound and the one flash from the first message, although the echo was shown
    // and stored as a second row. KH01 is recognised as the own user despite its case.
    QCOMPARE(FSounds.size(), 1);
    QCOMPARE(FFlashes, 1);
    QCOMPARE(StoredRows("T_RoomMessages"), 2);
    TMessageItem alone = Message(1, "zj01", "psst");
    alone.IsAlone = true;
    alone.ToUser = QStringLiteral("kh01");
    FHub->DoRecMes(alone);
    // An incoming private message has its own sound, apart from PubMes.wav for the public one.
    QCOMPARE(FSounds.last(), QStringLiteral("RoomMes.wav"));

    FHub->IsRoomSoundOn = [] { return false; };
    FHub->DoRecMes(Message(1, "zj01", "quiet"));
    // PubMes and RoomMes make two; with the room's sound off the third incoming message adds none.
    QCOMPARE(FSounds.size(), 2);
}

void TstRoomsHub::historyItemsAreNeitherStoredNorSounded() {
    TFakeRoom* room = Open(1);
    TMessageItem old = Message(1, "zj01", "replayed");
    old.IsHistory = true;
    FHub->DoRecMes(old);
    TOrderItem order;
    order.RoomID = 1;
    order.FromUser = QStringLiteral("zj01");
    order.Content = QStringLiteral("buy");
    order.HideString = QStringLiteral("a=1");
    order.IsHistory = true;
    // Ticked so that the history flag alone can be what keeps the instruction from the trade
    // model.
    room->Trade = true;
    FHub->DoRecCmd(order);
    QCOMPARE(room->Count(IT_PubMes), 1);
    QCOMPARE(room->Count(IT_ZhiLin), 1);
    QCOMPARE(StoredRows("T_RoomMessages"), 0);
    QCOMPARE(StoredRows("T_OrderHistory"), 0);
    QVERIFY(FSounds.isEmpty());
    QVERIFY(FTradeModel.isEmpty());
}

void TstRoomsHub::picturesWaitInThePaneAndAreFinalInTheStore() {
    TFakeRoom* room = Open(1);
    const QString md5 = QStringLiteral("0123456789abcdef0123456789abcdef");
    // toLower also turns the tag into [img:...], so the replacement has to find the code whatever
    // its case.
    TMessageItem m = Message(1, "zj01", QStringLiteral("看图[Img:%1]").arg(md5).toLower());
    // After the C++ and JSON escapes are undone the second file name is x" onload="y.jpg, which
    // must not reach the page as markup.
    m.ImgData = QStringLiteral("{\"imagelist\":[{\"filename\":\"%1.jpg\"},"
                               "{\"filename\":\"x\\\" onload=\\\"y.jpg\"}]}")
                    .arg(md5);
    FHub->DoRecMes(m);
    const QString shown = room->Last(IT_PubMes);
    // The pane and the store get different versions of one message: the pane a waiting picture, as
    // the upload may not have ended, the store the final address under ImageWebRoot.
    QVERIFY2(shown.contains(QStringLiteral("WaitImg.gif")), qPrintable(shown));
    QVERIFY(!shown.contains(QStringLiteral("onload")));
    QSqlQuery q(FStore->GetAdoCon());
    QVERIFY(q.exec(QStringLiteral("select Content from T_RoomMessages")) && q.next());
    QVERIFY(q.value(0).toString().contains(QStringLiteral("http://pics/") + md5 + ".jpg"));
    FHub->DoImageUploadEnd(1, md5 + ".jpg");
    // Room 9 has no window, so this second notice goes nowhere and Images keeps its one entry.
    FHub->DoImageUploadEnd(9, md5 + ".jpg");
    QCOMPARE(room->Images, QStringList{md5 + ".jpg"});
}

void TstRoomsHub::remotePicturesAreNotShownButStored_data() {
    QTest::addColumn<bool>("instruction");
    QTest::newRow("message") << false;
    QTest::newRow("instruction") << true;
}
void TstRoomsHub::remotePicturesAreNotShownButStored() {
    QFETCH(bool, instruction);
    // Allows pictures from the client's image root alone. The setting is not part of the hub built
    // in init, so the end of the test puts the default back.
    SetPictureSources(TPictureSources({FClient->ImageWebRoot}));
    TFakeRoom* room = Open(1);
    const QString remote = QStringLiteral("<img src=\"http://evil.example/r.png\">");
    const QString own = QStringLiteral("<img src=\"http://pics/a.png\">");
    if (instruction) {
        TOrderItem order;
        order.RoomID = 1;
        order.FromUser = QStringLiteral("zj01");
        order.Content = remote + own;
        FHub->DoRecCmd(order);
    } else {
        FHub->DoRecMes(Message(1, "zj01", remote + own));
    }
    const QString shown = room->Last(instruction ? IT_ZhiLin : IT_PubMes);
    // The allowed tag must survive unchanged, not merely its address.
    QVERIFY2(shown.contains(own) && !shown.contains(QLatin1String("evil")), qPrintable(shown));
    QSqlQuery q(FStore->GetAdoCon());
    QVERIFY(q.exec(instruction ? QStringLiteral("select Content from T_OrderHistory")
                               : QStringLiteral("select Content from T_RoomMessages")) &&
            q.next());
    // The filter works on the way to the pane: the stored row keeps both tags exactly as they were
    // received.
    QCOMPARE(q.value(0).toString(), remote + own);
    SetPictureSources(TPictureSources());
}

void TstRoomsHub::instructionsGoToTheLabAndTheTradeModel() {
    TFakeRoom* room = Open(1);
    TOrderItem order;
    order.RoomID = 1;
    order.FromUser = QStringLiteral("zj01");
    order.Content = QStringLiteral("买入");
    order.HideString = QStringLiteral("a=1,b=2");
    FHub->DoRecCmd(order);
    QVERIFY(FTradeModel.isEmpty()); // the option is not ticked
    room->Trade = true;
    FHub->DoRecCmd(order);
    // Two equal instructions were sent and one arrived here, the one after ticking. The sender
    // shown after the @ is the room's caption, not the user who wrote it.
    QCOMPARE(FTradeModel, QStringList{QStringLiteral("a=1,b=2@【实盘指导】房间1")});
    QCOMPARE(room->Count(IT_ZhiLin), 2);
    // Display, storage and sound do not depend on the option, so these count both instructions.
    QCOMPARE(StoredRows("T_OrderHistory"), 2);
    QCOMPARE(FSounds, (QStringList{"CmdMes.wav", "CmdMes.wav"}));
}

void TstRoomsHub::newInstructionsOfOthersAreAnnounced() {
    Open(1);
    QStringList announced;
    FHub->OnInstructionArrived = [&](const TBaseInfoItem& Item, const QString& Html) {
        announced << QString::number(Item.RoomID) + QLatin1Char(':') + Html;
    };
    const auto order = [this](int RoomID, const char* From, bool History) {
        TOrderItem o;
        o.RoomID = RoomID;
        o.FromUser = QString::fromLatin1(From);
        o.Content = QStringLiteral("买入<script>x()</script>");
        o.IsHistory = History;
        FHub->DoRecCmd(o);
    };
    // The one call of the four that must be announced: live, from someone else, in an open room.
    // Each of the next three breaks one of these conditions.
    order(1, "zj01", false);
    order(1, "zj01", true);  // replayed on entering
    order(1, "KH01", false); // the user's own
    order(2, "zj01", false); // a room not open
    // The script element is gone, so listeners receive the text as it is shown, not as it was
    // sent.
    QCOMPARE(announced, QStringList{"1:买入"});
}

void TstRoomsHub::eventsForRoomsThatAreNotOpen() {
    FHub->DoAddRoomItem(Room(1));
    // A null row must be ignored, not stored or read.
    FHub->DoAddRoomItem(nullptr);
    FHub->DoRecMes(Message(1, "zj01", "nobody here"));
    // Text that is no JSON must be survived, and here there is not even a window to apply it to.
    FHub->DoAddRoomUserItem(1, true, QStringLiteral("{not json"));
    FHub->DoKickUser(1, QStringLiteral("kh02|"), QStringLiteral("01"));
    FHub->DoExitRoom(1, 2, 4, QStringLiteral("zj01"), QStringLiteral("王专家"));
    FHub->DoImageUploadEnd(1, QStringLiteral("a.jpg"));
    FHub->ChatRoomAddInfo(IT_Notice, THintInfoItem());
    // Without a window the events still keep the row up to date: the kicked id joins the
    // blacklist, and the count becomes the 4 that the exit message carried.
    QCOMPARE(FHub->Rooms().Find(1)->BackList, QStringLiteral("kh02|"));
    QCOMPARE(FHub->Rooms().Find(1)->UserCount, 4);
    QVERIFY(FSounds.isEmpty());
    QCOMPARE(FFlashes, 0);

    TFakeRoom* room = Open(2);
    room->State().SetUserInfoList(QStringLiteral("[1,2]"));
    // Valid JSON with wrong contents: a number where an object belongs, a numeric userid, and a
    // usertype given as a string. Parsing has to get past all three.
    room->State().SetUserInfoList(
        QStringLiteral("{\"userlist\":[7,{\"userid\":3},{\"usertype\":\"2\",\"userid\":\"e\"}]}"));
    QCOMPARE(room->State().OnlineUserCount(), 0); // a customer lists no such users
}

void TstRoomsHub::kickWhileOpen() {
    TFakeRoom* room = Open(1);
    // Someone else is kicked: the open room's blacklist follows, but the own user gets no warning
    // and stays in.
    FHub->DoKickUser(1, QStringLiteral("kh02|"), QStringLiteral("01"));
    QCOMPARE(room->State().BackList, QStringLiteral("kh02|"));
    QVERIFY(FHints.isEmpty());
    const int sent = FClient->PendingSendCount();
    // Now the own id, in the other case. The window closes, a red warning names the room, and one
    // request goes out.
    FHub->DoKickUser(1, QStringLiteral("KH01|"), QStringLiteral("01"));
    QCOMPARE(FDestroyed, QStringList{"1"});
    QCOMPARE(FHints.size(), 1);
    QVERIFY(FHints[0].startsWith(QStringLiteral("警告:")));
    QVERIFY(FHints[0].contains(QStringLiteral("您被请出了直播间【【实盘指导】房间1】！")));
    QVERIFY(FHints[0].contains(QStringLiteral("color:#FF0000")));
    QCOMPARE(FClient->PendingSendCount(), sent + 1); // ExitRoom
    // The row now bars the own user: entering again is refused locally.
    FHub->EnterRoom(FHub->Rooms().FindRow(1));
    QVERIFY(!FHub->FindRoomForm(1));
    // The one box is the refusal by the blacklist; the kick itself was told through the hint, not
    // a box.
    QCOMPARE(FBoxes.size(), 1);
}

void TstRoomsHub::assistantWithAndWithoutTheWindow() {
    TFakeRoom* room = Open(1);
    // Another user's appointment takes effect in the open window at once, unlike the own one that
    // follows.
    FHub->DoSetAssistant(1, QStringLiteral("gw01|"), QStringLiteral("01"));
    QCOMPARE(room->State().AssistantList(), QStringLiteral("gw01|"));
    FHub->DoSetAssistant(1, QStringLiteral("kh01|"), QStringLiteral("01"));
    QCOMPARE(room->State().AssistantList(), QStringLiteral("gw01|")); // applies on entering again
    // The row collects both, "gw01|" and then "kh01|", while the open window stays at "gw01|". The
    // row's list is what a new window is built from.
    QCOMPARE(FHub->Rooms().Find(1)->AssistantList, QStringLiteral("gw01|kh01|"));
    QVERIFY(FHints.last().contains(QStringLiteral("重新进入该直播间即可使用助理权限！")));

    FHub->DoAddRoomItem(Room(2));
    FHub->DoSetAssistant(2, QStringLiteral("kh01|"), QStringLiteral("01"));
    // The trailing < proves that the sentence ends there: with no window open, the advice to enter
    // again must not follow.
    QVERIFY(
        FHints.last().contains(QStringLiteral("您已经成为直播间【【实盘指导】房间2】的助理了！<")));

    // These two replace the whole list with the given one, where DoSetAssistant adds to it.
    FHub->DoChageAssistant(1, QStringLiteral("|a|b|"), QStringLiteral("01"));
    FHub->DoChageBackList(1, QStringLiteral("|c|"), QStringLiteral("01"));
    QCOMPARE(room->State().AssistantList(), QStringLiteral("|a|b|"));
    QCOMPARE(room->State().BackList, QStringLiteral("|c|"));
    QCOMPARE(FHub->Rooms().Find(1)->BackList, QStringLiteral("|c|"));
}

void TstRoomsHub::presenceAndCounts() {
    // Changed before Open, because the fake room and the entry answer both take the user from
    // MeInfo. zj01 is also the creator that Room fills in, so the own user now owns the room.
    FClient->MeInfo.UserType = 2;
    FClient->MeInfo.UserId = QStringLiteral("zj01");
    TFakeRoom* room = Open(1);
    QVERIFY(FHub->Rooms().Find(1)->IsCreateUserOnline);
    TRoomItem entered = *Room(1);
    entered.UserCount = 2;
    const int sent = FClient->PendingSendCount();
    // A second person enters while the creator is here, so this runs the path for other members:
    // user list, count, login line and notice.
    FHub->DoEnterRoom(Person("kh02", 1), entered, true, {});
    QCOMPARE(FClient->PendingSendCount(), sent + 1); // the creator tells the music position
    QVERIFY(room->State().UserExists("kh02"));
    QCOMPARE(FHub->Rooms().Find(1)->UserCount, 2);
    QCOMPARE(room->Count(IT_UserLogin), 2);
    QCOMPARE(room->Count(IT_Notice), 2);
    // The arguments are the room, the user's type, the new number of users, the id and the
    // nickname. The count is taken from the message, not worked out from the list.
    FHub->DoExitRoom(1, 1, 1, QStringLiteral("kh02"), QStringLiteral("kh02"));
    QVERIFY(!room->State().UserExists("kh02"));
    QCOMPARE(FHub->Rooms().Find(1)->UserCount, 1);
    FHub->DoExitRoom(1, 2, 0, QStringLiteral("zj01"), QStringLiteral("王专家"));
    QVERIFY(!FHub->Rooms().Find(1)->IsCreateUserOnline);
    // Two entries with a login line and a notice each make four, and the two exits add nothing.
    QCOMPARE(room->Writes.size(), 4); // leaving writes no line
}

void TstRoomsHub::musicFollowsTheRoomAndStopsWhenTheCreatorLeaves() {
    // A reference to the member, since the fake library held by the client's player goes on
    // writing to it until cleanup destroys the client.
    QStringList& calls = FMusicCalls;
    FClient->MusicPlay = std::make_unique<TMusicPlay>(std::make_unique<TFakeMusicLib>(calls));
    // An empty file under the expected name is enough, as the fake library records calls and plays
    // nothing.
    QFile tune(PathInfo().MusicPath() + QStringLiteral("清晨序曲.wav"));
    QVERIFY(tune.open(QIODevice::WriteOnly));
    tune.close();
    // Drops whatever setting up the player recorded, so the checks count the commands of this test
    // alone.
    calls.clear();
    TFakeRoom* room = Open(1);
    room->State().SetIsCreateUserOnline(true);
    const auto command = [](int Room, TPlayType Type, int Postion = 0) {
        TMusicItem item;
        item.RoomID = Room;
        item.PlayType = Type;
        item.FileName = QStringLiteral("清晨序曲.wav");
        item.IsLoop = true;
        item.Postion = Postion;
        return item;
    };
    // Through the client's events: commands wait for the creator's position message.
    FClient->OnMusicPlay(nullptr, command(1, PT_Play));
    // The play command came before the creator's position was known, so it must not reach the
    // player.
    QVERIFY(calls.isEmpty());
    // The position message is what starts the tune, at 4200 and looped; from then on plain
    // commands such as the pause pass through.
    FClient->OnMusicPositon(nullptr, command(1, PT_Play, 4200));
    FClient->OnMusicPlay(nullptr, command(1, PT_Pause));
    FClient->OnMusicPlay(nullptr, command(2, PT_Resume)); // no window for that room
    FClient->OnMusicPositon(nullptr, command(3, PT_Play));
    // Two calls from five messages: the early play was held back, and rooms 2 and 3 have no window
    // here.
    QCOMPARE(calls, (QStringList{QStringLiteral("play 清晨序曲.wav 4200 loop"), "pause"}));
    QVERIFY(room->State().IsMusicReady && room->State().IsPlayMusic);
    // A member leaving is no reason; the creator leaving stops the music here.
    FHub->DoExitRoom(1, 1, 1, QStringLiteral("kh02"), QStringLiteral("kh02"));
    FHub->DoExitRoom(1, 2, 0, QStringLiteral("zj01"), QStringLiteral("王专家"));
    QCOMPARE(calls.last(), QStringLiteral("stop"));
    // Play, pause and one stop. A stop on the member's exit would have made four.
    QCOMPARE(calls.size(), 3);
    QVERIFY(!room->State().IsPlayMusic);
}

void TstRoomsHub::deletionAndEdits() {
    Open(1);
    FHub->DoAddRoomItem(Room(2));
    // A failed deletion shows a box and leaves the open room alone; the checks after the second
    // call depend on it still being there.
    FHub->DoDeleteRoom(QStringLiteral("admin"), false, 1);
    QCOMPARE(FBoxes, QStringList{QStringLiteral("提示:删除房间失败了！")});
    const int sent = FClient->PendingSendCount();
    // The own user deleted this room, again in the other case, which is why a success box follows.
    FHub->DoDeleteRoom(QStringLiteral("KH01"), true, 1);
    QCOMPARE(FDestroyed, QStringList{"1"});
    QCOMPARE(FHub->Rooms().FindRow(1), -1);
    QCOMPARE(FBoxes.last(), QStringLiteral("提示:删除房间成功！"));
    // A room the own user is not in is left too.
    FHub->DoDeleteRoom(QStringLiteral("admin"), true, 2);
    FHub->DoDeleteRoom(QStringLiteral("admin"), true, 77);
    // One request for each of the three successful deletions, ids 1, 2 and 77, though 77 has no
    // row in the list.
    QCOMPARE(FClient->PendingSendCount(), sent + 3);

    QStringList captions;
    FHub->SetRoomTabCaption = [&](int Id, const QString& Caption) {
        captions << QString::number(Id) + Caption;
    };
    // Room 3 has a row but was not entered; the edit still asks for a new tab caption, so whoever
    // handles that call must cope with a room without a tab.
    FHub->DoAddRoomItem(Room(3));
    TRoomItem edited;
    edited.RoomID = 3;
    edited.RoomName = QStringLiteral("新名字");
    FHub->DoEditRoom(&edited, {});
    // A null item means the edit was refused: the text goes into an error box and captions gains
    // no entry.
    FHub->DoEditRoom(nullptr, QStringLiteral("没有权限"));
    QCOMPARE(captions, QStringList{QStringLiteral("3新名字")});
    QCOMPARE(FHub->Rooms().Find(3)->RoomName, QStringLiteral("新名字"));
    QCOMPARE(FBoxes.last(), QStringLiteral("错误:没有权限"));
}

void TstRoomsHub::disconnectEntersTheRoomsAgain() {
    TFakeRoom* first = Open(1);
    Open(2);
    // A row that was not entered, to show that only open rooms are remembered.
    FHub->DoAddRoomItem(Room(3));
    FHub->DoEventOnDisConnect();
    // Closed from the last opened to the first, yet remembered in the order of opening, 1 before
    // 2.
    QCOMPARE(FDestroyed, (QStringList{"2", "1"}));
    QCOMPARE(FHub->Rooms().rowCount(), 0);
    QVERIFY(FHub->OpenRooms().isEmpty());
    QCOMPARE(FHub->RoomsToEnterAgain(), (QList<int>{1, 2}));
    Q_UNUSED(first);

    // After the next login the list comes again; each remembered room is entered as it comes.
    FHub->DoConnect(true);
    // Taken after DoConnect, so anything sent on logging in stays out of the comparison.
    const int sent = FClient->PendingSendCount();
    FHub->DoAddRoomItem(Room(3));
    FHub->DoAddRoomItem(Room(2));
    QVERIFY(!FHub->FindRoomForm(3));
    QVERIFY(FHub->FindRoomForm(2));
    // Two rows arrived and one request went out: room 3 is merely listed, room 2 is entered by
    // itself.
    QCOMPARE(FClient->PendingSendCount(), sent + 1);
    FHub->DoAddRoomItem(Room(1));
    QCOMPARE(FHub->OpenRooms().size(), 2);
    // Each room leaves the list once it is entered, so a later row with the same id cannot start
    // another entry.
    QVERIFY(FHub->RoomsToEnterAgain().isEmpty());
    FHub->DoAddRoomItem(Room(1)); // a duplicate id enters nothing more
    QCOMPARE(FHub->OpenRooms().size(), 2);

    // Closing the program saves and leaves every open room, and forgets them.
    FHub->DoEventOnFree();
    for (const auto& view : FViews)
        if (FHub->OpenRooms().contains(view.get()))
            QCOMPARE(view->Saved, 1);
    QCOMPARE(FHub->Rooms().rowCount(), 0);
}

QTEST_GUILESS_MAIN(TstRoomsHub)
#include "tst_rooms_hub.moc"
