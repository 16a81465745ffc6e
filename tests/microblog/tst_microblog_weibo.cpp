// The microblog wrapper with a recording library: the pairs taken from the login answer, the
// authorisation, the messages, and the texts posted by the compose dialog and the rooms for each
// user type and account.

#include "link/uKestAppClient.h"
#include "microblog/uWeibo.h"
#include "microblog/uWeiboTexts.h"
#include "shell/uPathInfo.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// One entry per call of the fake SendWeibo, stored before that fake decides on success, so a
// refused post is in the list as well. The app key, both secrets and the result are not kept; a
// test that cares about them looks at the return value or at Messages.
struct TPost {
    QString Token;
    QString Text;
    QString Image;
};

// Carries no trailing slash, because the expected links continue directly with "/hudong.asp?".
const QString Site = QStringLiteral("http://site.test");

// A client whose wrapper posts into `Posts` and shows into `Messages`.
struct TFixture {
    TKestAppClient Client;
    // Client must stay declared above this member, since the initialiser hands it over by
    // reference and members are built in order of declaration. The client points back through
    // Client.Weibo, and deleting the wrapper clears that pointer.
    TWeibo* Weibo = new TWeibo(Client);
    QList<TPost> Posts;
    QStringList Messages;
    // The fakes read these switches at the time of the call, so a test can flip them halfway to
    // change the next answer.
    bool Authorise = true;
    bool Accept = true;
    // Counts how often PostWeibo asked whether to authorise, whatever the answer was.
    int Asked = 0;

    // Fills in what a login answer would bring, but does not apply it: the wrapper takes the
    // values over only when Login calls SetupFromLogin. The lambdas capture this, so a fixture
    // must stay where it was built and not be copied.
    TFixture() {
        Client.systemappkey = QStringLiteral("app");
        Client.systemappsecret = QStringLiteral("appsecret");
        Client.systemoauth_token = QStringLiteral("official");
        Client.systemoauth_token_secret = QStringLiteral("officialsecret");
        Client.MeInfo.UserId = QStringLiteral("u7");
        Client.MeInfo.NickName = QStringLiteral("老周");
        // Stands for the authorisation step. It fails on a wrong key or secret as well as on
        // request, and then leaves Token and TokenSecret untouched.
        Weibo->GetUserToken = [this](const QString& Key, const QString& Secret, QString& Token,
                                     QString& TokenSecret) {
            if (Key != QLatin1String("app") || Secret != QLatin1String("appsecret") || !Authorise)
                return false;
            Token = QStringLiteral("new");
            TokenSecret = QStringLiteral("newsecret");
            return true;
        };
        // Success depends on the app key and a non-empty token, so a test provokes a failed post
        // by setting the key to "wrong". The attempt is still recorded.
        Weibo->SendWeibo = [this](const QString& Key, const QString&, const QString& Token,
                                  const QString&, const QString& Text, const QString& Image) {
            Posts.append({Token, Text, Image});
            return Key == QLatin1String("app") && !Token.isEmpty();
        };
        // Folds the error flag into the text, so that one list comparison checks wording, kind and
        // order together.
        Weibo->ShowMessage = [this](const QString& Text, bool IsError) {
            Messages << (IsError ? QStringLiteral("error: ") : QStringLiteral("info: ")) + Text;
        };
    }
    // The account fields have to be set before SetupFromLogin, which reads them. Without a token
    // and secret the user has no personal pair. A second call on the same fixture applies the new
    // values from scratch.
    void Login(int UserType, const QString& Token = {}, const QString& Secret = {}) {
        Client.MeInfo.UserType = UserType;
        Client.MeInfo.oauth_token = Token;
        Client.MeInfo.oauth_token_secret = Secret;
        Weibo->SetupFromLogin();
    }
    // True means the compose dialog may close, false that it stays open. The callback is the
    // question put to a user who has no personal pair yet; it counts itself and answers with
    // Accept.
    bool Post(const TWeiboPost& Post) {
        return PostWeibo(*Weibo, Client.MeInfo, Site, Post, [this] {
            ++Asked;
            return Accept;
        });
    }
};

} // namespace

// Each test builds its own TFixture, so pairs, posts and messages never carry over from one test
// to the next. Two indexes matter throughout: entry 0 of the wrapper is the official pair, used by
// SendToOfficial, and entry 1 the personal one, used by SendToTeacher.
class TstMicroblogWeibo : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

private slots:
    // Runs once before the first test, so the path is set before any fixture creates a client. The
    // temporary folder lives as long as the test object.
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }
    void pairsFromTheLoginAnswer();
    void authorisationReplacesThePersonalPair();
    void sendingAndItsMessages();
    void composedTexts_data();
    void composedTexts();
    void dialogSequence();
    void roomTexts_data();
    void roomTexts();
};

// Follows the pairs from the client's fields into the wrapper, through a repeated login and up to
// the wrapper's deletion.
void TstMicroblogWeibo::pairsFromTheLoginAnswer() {
    TFixture f;
    QCOMPARE(f.Client.Weibo, f.Weibo);
    f.Login(2, QStringLiteral("mine"), QStringLiteral("minesecret"));
    QCOMPARE(f.Weibo->UserCount(), 2);
    QCOMPARE(f.Weibo->User(0), TWeibo::TTokenPair("official", "officialsecret"));
    QCOMPARE(f.Weibo->User(1), TWeibo::TTokenPair("mine", "minesecret"));
    // A pair with a blank half is no pair; applying the values again starts over.
    f.Login(2, QStringLiteral("mine"), QStringLiteral("  "));
    QCOMPARE(f.Weibo->UserCount(), 1);
    // The client must not keep a pointer to a deleted wrapper.
    delete f.Weibo;
    QCOMPARE(f.Client.Weibo, nullptr);
}

void TstMicroblogWeibo::authorisationReplacesThePersonalPair() {
    TFixture f;
    // Starting with an old pair makes the count meaningful: it is 2 before and after, so the new
    // pair took the place of the old one and was not appended.
    f.Login(4, QStringLiteral("old"), QStringLiteral("oldsecret"));
    QVERIFY(f.Weibo->Authorization());
    QCOMPARE(f.Weibo->UserCount(), 2);
    QCOMPARE(f.Weibo->User(1), TWeibo::TTokenPair("new", "newsecret"));
    // The client keeps it (and sends it to the server) so a later setup finds it again.
    QCOMPARE(f.Client.MeInfo.oauth_token, QStringLiteral("new"));
    QCOMPARE(f.Client.MeInfo.oauth_token_secret, QStringLiteral("newsecret"));
    // The fixture never connects its client, so the update for the server stays in the send queue,
    // where it can be counted.
    QCOMPARE(f.Client.PendingSendCount(), 1);
    // Setup reads the pair from MeInfo again. Had the authorisation changed only the wrapper,
    // "old" would come back here and the next post would carry it.
    f.Weibo->SetupFromLogin();
    QVERIFY(f.Weibo->SendToTeacher(QStringLiteral("t"), QString()));
    QCOMPARE(f.Posts.last().Token, QStringLiteral("new"));
    QCOMPARE(f.Messages, QStringList{"info: 发送微博到个人微博成功！"});

    // A refused authorisation reports an error and leaves the working pair in place.
    f.Authorise = false;
    f.Messages.clear();
    QVERIFY(!f.Weibo->Authorization());
    QCOMPARE(f.Messages, QStringList{"error: 很遗憾，授权不成功！"});
    QCOMPARE(f.Weibo->User(1).first, QStringLiteral("new"));

    // Without any pair yet the personal one still becomes entry 1.
    TFixture empty;
    // Login is not called on this fixture, so the key and secret have to be set by hand; otherwise
    // the fake would refuse the authorisation.
    empty.Weibo->SetAppKey(QStringLiteral("app"));
    empty.Weibo->SetAppSecret(QStringLiteral("appsecret"));
    QVERIFY(empty.Weibo->Authorization());
    // One authorisation leads to two entries: slot 0 is occupied too, which keeps the personal
    // pair at index 1, where SendToTeacher looks for it.
    QCOMPARE(empty.Weibo->UserCount(), 2);
    QCOMPARE(empty.Weibo->User(1).first, QStringLiteral("new"));
}

void TstMicroblogWeibo::sendingAndItsMessages() {
    TFixture f;
    // No token is passed, so the wrapper holds the official pair alone.
    f.Login(2);
    QVERIFY(!f.Weibo->SendToTeacher(QStringLiteral("x"), QString()));
    QVERIFY(f.Posts.isEmpty());
    QVERIFY(f.Messages.isEmpty()); // no pair: silently false
    QVERIFY(f.Weibo->SendToOfficial(QStringLiteral("x"), QStringLiteral("/p.png")));
    QCOMPARE(f.Posts.last().Token, QStringLiteral("official"));
    QCOMPARE(f.Posts.last().Image, QStringLiteral("/p.png"));
    // The pair is present and the call reaches the fake, which refuses the key. Unlike the missing
    // pair above, this failure is reported to the user.
    f.Weibo->SetAppKey(QStringLiteral("wrong"));
    QVERIFY(!f.Weibo->SendToOfficial(QStringLiteral("x"), QString()));
    // AddUser appends. With only the official pair present the new one lands at index 1 and so
    // becomes the personal account without another login.
    f.Weibo->AddUser(QStringLiteral("p"), QStringLiteral("ps"));
    QVERIFY(!f.Weibo->SendToTeacher(QStringLiteral("x"), QString()));
    f.Weibo->SetAppKey(QStringLiteral("app"));
    QVERIFY(f.Weibo->SendToTeacher(QStringLiteral("x"), QString()));
    // Four messages for five sends: the first attempt had no pair and left none.
    QCOMPARE(f.Messages,
             (QStringList{"info: 发送微博到官方微博成功！", "error: 发送微博到官方微博失败！",
                          "error: 发送微博到个人微博失败！", "info: 发送微博到个人微博成功！"}));
    // Without a library nothing is posted, and that is a failure the user sees.
    f.Weibo->SendWeibo = nullptr;
    f.Messages.clear();
    QVERIFY(!f.Weibo->SendToOfficial(QStringLiteral("x"), QString()));
    QCOMPARE(f.Messages, QStringList{"error: 发送微博到官方微博失败！"});
}

// Both expected texts are built from the message "  多头 " posted by composedTexts. The personal
// text names the brand in 【】, the official one the user's nickname, if it names anybody.
void TstMicroblogWeibo::composedTexts_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("ibOperId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("official");
    // Advisers are linked with "id=", experts with "pid=". The two leading spaces and the single
    // space before the message belong to the expected text.
    const QString adviserLink = QStringLiteral("  http://site.test/hudong.asp?id=u7 多头");
    QTest::newRow("adviser with a title")
        << 4 << ""
        << "每日行情"
        << "#每日行情#【Vornex】" + adviserLink << "#每日行情#【老周】" + adviserLink;
    // Without a title the "#...#" part disappears completely; no empty pair of signs is left
    // behind.
    QTest::newRow("expert without IB") << 2 << ""
                                       << ""
                                       << "【Vornex】  http://site.test/hudong.asp?pid=u7 多头"
                                       << "【老周】  http://site.test/hudong.asp?pid=u7 多头";
    // An IB id is added to the expert's link as a second parameter, giving "?pid=u7&id=ib9".
    QTest::newRow("expert with IB")
        << 2 << "ib9"
        << "专家观点"
        << "#专家观点#【Vornex】  http://site.test/hudong.asp?pid=u7&id=ib9 多头"
        << "#专家观点#【老周】  http://site.test/hudong.asp?pid=u7&id=ib9 多头";
    // Customer service gets no link, and its official text carries no nickname: "#新闻资讯#" is
    // followed directly by "多头". The administrator below is treated the same way.
    QTest::newRow("customer service") << 3 << ""
                                      << "新闻资讯"
                                      << "#新闻资讯#【Vornex】多头"
                                      << "#新闻资讯#多头";
    QTest::newRow("administrator") << 99 << ""
                                   << ""
                                   << "【Vornex】多头"
                                   << "多头";
    // A customer gets no link either, but the official text does name the sender.
    QTest::newRow("customer") << 1 << ""
                              << "盘中寄语"
                              << "#盘中寄语#【Vornex】多头"
                              << "#盘中寄语#【老周】多头";
}

void TstMicroblogWeibo::composedTexts() {
    QFETCH(int, userType);
    QFETCH(QString, ibOperId);
    QFETCH(QString, title);
    QFETCH(QString, personal);
    QFETCH(QString, official);
    TFixture f;
    f.Client.MeInfo.IBOperID = ibOperId;
    f.Login(userType, QStringLiteral("mine"), QStringLiteral("minesecret"));
    // The last two flags choose the official and the personal account, in that order. The blanks
    // around the message are trimmed before the text is put together.
    QVERIFY(f.Post({QStringLiteral("  多头 "), title, QString(), true, true}));
    QCOMPARE(f.Posts.size(), 2);
    // The compose dialog posts to the personal account first and the official one second; the
    // rooms do it the other way round.
    QCOMPARE(f.Posts[0].Token, QStringLiteral("mine"));
    QCOMPARE(f.Posts[0].Text, personal);
    QCOMPARE(f.Posts[1].Token, QStringLiteral("official"));
    QCOMPARE(f.Posts[1].Text, official);
}

void TstMicroblogWeibo::dialogSequence() {
    // A text of nothing but white space counts as empty, even with both accounts chosen.
    QCOMPARE(CheckWeiboPost({QStringLiteral(" \n"), {}, {}, true, true}), TWeiboCheck::EmptyText);
    QCOMPARE(CheckWeiboPost({QStringLiteral("a"), {}, {}, false, false}), TWeiboCheck::NoAccount);
    QCOMPARE(WeiboCheckText(TWeiboCheck::EmptyText), QStringLiteral("微博内容不能为空！"));
    QCOMPARE(WeiboCheckText(TWeiboCheck::NoAccount), QStringLiteral("请选择需要发送的微博！"));
    QCOMPARE(WeiboTitles().size(), 7);
    // The first title is the empty one, which stands for posting without a title.
    QCOMPARE(WeiboTitles().first(), QString());

    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("k.png"));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Three letters are no real picture; the posting code passes on the path of a file that
    // exists.
    file.write("PNG");
    file.close();

    // No personal pair, the user declines: only the official post, with the existing picture.
    TFixture f;
    f.Login(3);
    f.Accept = false;
    // The blank in front of the path is trimmed, so the recorded image equals the plain path.
    QVERIFY(f.Post({QStringLiteral("a"), {}, QStringLiteral(" ") + picture, true, true}));
    QCOMPARE(f.Asked, 1);
    QCOMPARE(f.Posts.size(), 1);
    QCOMPARE(f.Posts[0].Token, QStringLiteral("official"));
    QCOMPARE(f.Posts[0].Image, picture);

    // Declining with only the personal account asked for leaves the dialog open.
    f.Posts.clear();
    // This asks a second time, because declining stored no pair. With the official account not
    // chosen there is nothing left to post.
    QVERIFY(!f.Post({QStringLiteral("a"), {}, {}, false, true}));
    QVERIFY(f.Posts.isEmpty());

    // Accepting authorises first, then posts to both; a missing picture posts none.
    f.Accept = true;
    QVERIFY(
        f.Post({QStringLiteral("a"), {}, dir.filePath(QStringLiteral("none.png")), true, true}));
    QCOMPARE(f.Posts.size(), 2);
    QCOMPARE(f.Posts[0].Token, QStringLiteral("new"));
    QCOMPARE(f.Posts[0].Image, QString());
    QCOMPARE(f.Posts[1].Token, QStringLiteral("official"));

    // Only the personal account: done once that post succeeded; a failed post keeps it open.
    f.Posts.clear();
    QVERIFY(f.Post({QStringLiteral("a"), {}, {}, false, true}));
    // Two refusals and one acceptance make 3. The post just before asked nothing, since the
    // acceptance had stored a pair.
    QCOMPARE(f.Asked, 3); // the pair is known now
    f.Weibo->SetAppKey(QStringLiteral("wrong"));
    QVERIFY(!f.Post({QStringLiteral("a"), {}, {}, false, true}));
    QVERIFY(!f.Post({QStringLiteral("a"), {}, {}, true, false}));
}

// Expected texts for the message " 看多 ". Compared with the compose dialog, the personal text has
// no blanks between the bracket and the link, and the administrator gets a link as well.
void TstMicroblogWeibo::roomTexts_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("ibOperId");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("official");
    QTest::addColumn<QString>("personal"); // empty: not posted to the personal account
    QTest::newRow("expert, 同步历程 posts as 盘中寄语")
        << 2 << ""
        << "t"
        << "同步历程"
        << "#盘中寄语#【老周】  http://site.test/hudong.asp?pid=u7 看多"
        << "#盘中寄语#【Vornex】http://site.test/hudong.asp?pid=u7 看多";
    // The link is followed by one blank and then the message as it stands, " 看多 ", which gives two
    // blanks in front and one at the end. The other rows trim the message.
    QTest::newRow("expert with IB keeps the text untrimmed")
        << 2 << "ib9"
        << "t"
        << "每日行情"
        << "#每日行情#【老周】  http://site.test/hudong.asp?pid=u7&id=ib9  看多 "
        << "#每日行情#【Vornex】http://site.test/hudong.asp?pid=u7&id=ib9  看多 ";
    QTest::newRow("adviser without a pair")
        << 4 << ""
        << ""
        << "新闻资讯"
        << "#新闻资讯#【老周】  http://site.test/hudong.asp?id=u7 看多"
        << "";
    // The IB id is set here too, yet the link has no "&id=" and the message is trimmed: that form
    // belongs to experts, not to whoever has an IB id.
    QTest::newRow("administrator") << 99 << "ib9"
                                   << "t"
                                   << "交易思想"
                                   << "#交易思想#【老周】  http://site.test/hudong.asp?pid=u7 看多"
                                   << "#交易思想#【Vornex】http://site.test/hudong.asp?pid=u7 看多";
}

void TstMicroblogWeibo::roomTexts() {
    QFETCH(int, userType);
    QFETCH(QString, ibOperId);
    QFETCH(QString, token);
    QFETCH(QString, item);
    QFETCH(QString, official);
    QFETCH(QString, personal);
    TFixture f;
    f.Client.MeInfo.IBOperID = ibOperId;
    // The token serves as both halves of the pair, so an empty column means no personal pair at
    // all.
    f.Login(userType, token, token);
    const TRoomWeiboTexts texts =
        RoomMessageWeibo(f.Client.MeInfo, Site, item, QStringLiteral(" 看多 "));
    QCOMPARE(texts.Official, official);
    QCOMPARE(texts.ToPerson, !personal.isEmpty());
    // When nothing goes to the personal account the content of Personal is left open, so it is not
    // compared.
    if (texts.ToPerson)
        QCOMPARE(texts.Personal, personal);
    PostRoomWeibo(*f.Weibo, texts);
    QCOMPARE(f.Posts.size(), texts.ToPerson ? 2 : 1);
    // The official post comes first here, and it is the only one when ToPerson is false.
    QCOMPARE(f.Posts[0].Token, QStringLiteral("official"));

    // An instruction gets a fixed title and no link, whatever the user type. ToPerson is true even
    // in the row without a pair, so for instructions it does not tell whether a personal account
    // exists.
    const TRoomWeiboTexts order = RoomInstructionWeibo(f.Client.MeInfo, QStringLiteral("买入IF"));
    QCOMPARE(order.Official, QStringLiteral("#交易实验室#【老周】买入IF"));
    QCOMPARE(order.Personal, QStringLiteral("#交易实验室#【Vornex】买入IF"));
    QVERIFY(order.ToPerson);
}

// The guiless main creates no GUI application, so the test runs without a display.
QTEST_GUILESS_MAIN(TstMicroblogWeibo)
#include "tst_microblog_weibo.moc"
