// The microblog wrapper against a scripted server: the posts it asks for (account and text, for
// each user type, from the compose dialog and the rooms), the results it hands back when the
// answers come, the authorisation through the server, and what happens without a service, a
// pair or an answer.

#include "ScriptServer.h"
#include "link/uKestAppClient.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "microblog/uWeibo.h"
#include "microblog/uWeiboTexts.h"
#include "shell/uPathInfo.h"

#include <QTemporaryDir>
#include <QtTest>

namespace pc = protocol;

namespace {

const QString Site = QStringLiteral("http://site.test");

// One post request as the server reads it. Answer sends Id and Account back, which lets a test
// answer requests out of order.
struct TAsked {
    int Id = 0;
    QString Account;
    QString Text;
    QString Picture;
};

// A logged-in client whose server is the test.
struct TWeiboFixture {
    // Declared before Client, so it is already listening when the constructor asks for its port,
    // and it is destroyed after Client.
    TScriptServer Server;
    TKestAppClient Client;
    TWeibo* Weibo = new TWeibo(Client);
    QStringList Results; // "official ok", "personal failed"
    // Empty while the post is undecided, then the verdict for the dialog: true to close it, false
    // to keep it open.
    std::optional<bool> Finished;

    TWeiboFixture() {
        // Host and port have to be set before Login, which connects with them.
        Client.SetHostOverride(QStringLiteral("127.0.0.1"));
        Client.SetPortOverride(Server.Port());
        Client.MeInfo.UserId = QStringLiteral("u7");
        Client.MeInfo.NickName = QStringLiteral("老周");
        Client.Login();
        // Takes the login request off the queue; left there, it would be what the first Next
        // reads. Without it no test can go on, so the run is aborted.
        TScriptServer::TPacket login;
        if (!Server.WaitForClient() || !Server.Next(login))
            qFatal("no login");
        // Set by hand, because the fixture leaves the login request unanswered.
        Client.WeiboService = true;
    }
    // Sends nothing; it only writes what a login would have set. The data rows use 2 for an
    // expert, 3 for customer service, 4 for an adviser and 99 for an administrator.
    void Login(int UserType, bool Paired) {
        Client.MeInfo.UserType = UserType;
        Client.MeInfo.HasWeiboToken = Paired;
    }
    TWeiboResult Recorder() {
        return [this](bool Official, bool IsOk) {
            Results << QString(Official ? "official " : "personal ") + (IsOk ? "ok" : "failed");
        };
    }
    // Returns what PostWeibo returns: false when no request went out. In that case the tests
    // expect no answer to wait for.
    bool Post(const TWeiboPost& Post) {
        return PostWeibo(*Weibo, Client.MeInfo, Site, Post, QStringLiteral("ab.png"), Recorder(),
                         [this](bool Done) { Finished = Done; });
    }
    // The next request of `Code` the client sent; Code 0 when none came.
    QJsonObject Next(int Code, int Ms = 2000) {
        TScriptServer::TPacket p;
        // A packet with another code is used up as well and gives an empty object, so the tests
        // also check the order of the requests.
        if (!Server.Next(p, Ms) || p.Code != Code)
            return {};
        return wire::ParseObject(p.Inner);
    }
    TAsked NextPost() {
        const QJsonObject o = Next(pc::MICROBLOG_POST);
        return {wire::Int(o, QLatin1String("requestid")), wire::Str(o, QLatin1String("account")),
                wire::Str(o, QLatin1String("text")), wire::Str(o, QLatin1String("picture"))};
    }
    // The request id and the account are echoed from the request, so the client can tell two open
    // posts apart.
    void Answer(const TAsked& Post, bool Ok) {
        Server.Send(pc::MICROBLOG_POST, wire::TJsonWriter()
                                            .Add("requestid", Post.Id)
                                            .Add("account", Post.Account)
                                            .Add("ok", Ok)
                                            .Text());
    }
    // Runs the event loop while waiting, which the client needs to receive the answers. Results is
    // not cleared between posts, so Count is the total since the fixture was built.
    bool WaitResults(int Count) {
        return QTest::qWaitFor([&] { return Results.size() >= Count; }, 5000);
    }
};

} // namespace

class TstMicroblogWeibo : public QObject {
    Q_OBJECT
    QTemporaryDir FBin;

private slots:
    void initTestCase() { SetPathInfoBinPath(FBin.path()); }
    void composedTexts_data();
    void composedTexts();
    void dialogSequence();
    void roomTexts_data();
    void roomTexts();
    void authorisationThroughTheServer();
    void aNewLoginFailsWhatIsPending();
};

void TstMicroblogWeibo::composedTexts_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("ibOperId");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("personal");
    QTest::addColumn<QString>("official");
    // Two blanks separate the name from the link. The message follows trimmed, after a single
    // blank.
    const QString adviserLink = QStringLiteral("  http://site.test/hudong.asp?id=u7 多头");
    QTest::newRow("adviser with a title")
        << 4 << ""
        << "每日行情"
        << "#每日行情#【Vornex】" + adviserLink << "#每日行情#【老周】" + adviserLink;
    QTest::newRow("expert without IB") << 2 << ""
                                       << ""
                                       << "【Vornex】  http://site.test/hudong.asp?pid=u7 多头"
                                       << "【老周】  http://site.test/hudong.asp?pid=u7 多头";
    // With an IB operator the expert's link names both: pid=u7 for the expert and id=ib9 for the
    // operator. Without one, as in the row above, the id part is left out.
    QTest::newRow("expert with IB")
        << 2 << "ib9"
        << "专家观点"
        << "#专家观点#【Vornex】  http://site.test/hudong.asp?pid=u7&id=ib9 多头"
        << "#专家观点#【老周】  http://site.test/hudong.asp?pid=u7&id=ib9 多头";
    // No link for this type. The personal text still starts with 【Vornex】, while the official one
    // has just the title and the message.
    QTest::newRow("customer service") << 3 << ""
                                      << "新闻资讯"
                                      << "#新闻资讯#【Vornex】多头"
                                      << "#新闻资讯#多头";
    QTest::newRow("administrator") << 99 << ""
                                   << ""
                                   << "【Vornex】多头"
                                   << "多头";
}

void TstMicroblogWeibo::composedTexts() {
    QFETCH(int, userType);
    QFETCH(QString, ibOperId);
    QFETCH(QString, title);
    QFETCH(QString, personal);
    QFETCH(QString, official);
    TWeiboFixture f;
    f.Client.MeInfo.IBOperID = ibOperId;
    f.Login(userType, true);
    // The blanks around the message must be gone from both texts: "  多头 " arrives as "多头".
    QVERIFY(f.Post({QStringLiteral("  多头 "), title, QString(), true, true}));
    // The dialog's posts leave with the personal one first; the rooms send the official one first.
    const TAsked first = f.NextPost();
    const TAsked second = f.NextPost();
    QCOMPARE(first.Account, QStringLiteral("personal"));
    QCOMPARE(first.Text, personal);
    QCOMPARE(first.Picture, QStringLiteral("ab.png"));
    QCOMPARE(second.Account, QStringLiteral("official"));
    QCOMPARE(second.Text, official);
    QVERIFY(first.Id != second.Id);
    // The answers come in any order; the dialog is done after the last.
    f.Answer(second, true);
    QVERIFY(f.WaitResults(1));
    QVERIFY(!f.Finished);
    f.Answer(first, true);
    QVERIFY(f.WaitResults(2));
    // The results stand in the order of the answers, not of the requests.
    QCOMPARE(f.Results, (QStringList{"official ok", "personal ok"}));
    QCOMPARE(f.Finished, std::optional<bool>(true));
}

void TstMicroblogWeibo::dialogSequence() {
    // Text made up of white space counts as empty.
    QCOMPARE(CheckWeiboPost({QStringLiteral(" \n"), {}, {}, true, true}), TWeiboCheck::EmptyText);
    QCOMPARE(CheckWeiboPost({QStringLiteral("a"), {}, {}, false, false}), TWeiboCheck::NoAccount);
    QCOMPARE(WeiboCheckText(TWeiboCheck::EmptyText), QStringLiteral("微博内容不能为空！"));
    QCOMPARE(WeiboCheckText(TWeiboCheck::NoAccount), QStringLiteral("请选择需要发送的微博！"));
    // The empty first entry stands for a post without a title.
    QCOMPARE(WeiboTitles().size(), 7);
    QCOMPARE(WeiboTitles().first(), QString());
    QCOMPARE(WeiboResultText(true, true), QStringLiteral("发送微博到官方微博成功！"));
    QCOMPARE(WeiboResultText(false, false), QStringLiteral("发送微博到个人微博失败！"));

    // Without a personal pair only the official post goes; it decides.
    TWeiboFixture f;
    f.Login(3, false);
    QVERIFY(f.Post({QStringLiteral("a"), {}, {}, true, true}));
    TAsked only = f.NextPost();
    QCOMPARE(only.Account, QStringLiteral("official"));
    // No second request follows, although the post named both accounts.
    QCOMPARE(f.Server.Unread(), 0);
    f.Answer(only, false);
    QVERIFY(f.WaitResults(1));
    QCOMPARE(f.Finished, std::optional<bool>(false));
    // Only the personal account, and no pair: nothing to ask for, the dialog stays open.
    QVERIFY(!f.Post({QStringLiteral("a"), {}, {}, false, true}));

    // With a pair and only the personal account, its answer decides.
    f.Login(3, true);
    // Finished still holds the verdict of the post before. Left in place, it would end the wait
    // below at once.
    f.Finished.reset();
    QVERIFY(f.Post({QStringLiteral("a"), {}, {}, false, true}));
    only = f.NextPost();
    QCOMPARE(only.Account, QStringLiteral("personal"));
    f.Answer(only, true);
    QVERIFY(QTest::qWaitFor([&] { return f.Finished.has_value(); }, 5000));
    QCOMPARE(f.Finished, std::optional<bool>(true));
    // Both: a failed official post keeps the dialog open whatever the personal one did.
    f.Finished.reset();
    QVERIFY(f.Post({QStringLiteral("a"), {}, {}, true, true}));
    const TAsked personal = f.NextPost();
    const TAsked official = f.NextPost();
    f.Answer(personal, true);
    f.Answer(official, false);
    // Waits for the verdict and not for a number of results, since Results still holds those of
    // the earlier posts.
    QVERIFY(QTest::qWaitFor([&] { return f.Finished.has_value(); }, 5000));
    QCOMPARE(f.Finished, std::optional<bool>(false));

    // No service for this user: nothing goes out.
    f.Client.WeiboService = false;
    QVERIFY(!f.Post({QStringLiteral("a"), {}, {}, true, true}));
    // The wrapper refuses by itself too, not just through PostWeibo.
    QVERIFY(!f.Weibo->SendToOfficial(QStringLiteral("a"), {}, {}));
    // Gives a wrongly sent request time to arrive before the queue is checked.
    QTest::qWait(100);
    QCOMPARE(f.Server.Unread(), 0);
}

void TstMicroblogWeibo::roomTexts_data() {
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("ibOperId");
    QTest::addColumn<bool>("paired");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("official");
    QTest::addColumn<QString>("personal"); // empty: not posted to the personal account
    // The two room texts differ in more than the name: the official one has two blanks before the
    // link, the personal one has none.
    QTest::newRow("expert, 同步历程 posts as 盘中寄语")
        << 2 << "" << true << "同步历程"
        << "#盘中寄语#【老周】  http://site.test/hudong.asp?pid=u7 看多"
        << "#盘中寄语#【Vornex】http://site.test/hudong.asp?pid=u7 看多";
    // The message " 看多 " keeps its own blanks. With the separator, two blanks follow id=ib9 and
    // one stays at the end.
    QTest::newRow("expert with IB keeps the text untrimmed")
        << 2 << "ib9" << true << "每日行情"
        << "#每日行情#【老周】  http://site.test/hudong.asp?pid=u7&id=ib9  看多 "
        << "#每日行情#【Vornex】http://site.test/hudong.asp?pid=u7&id=ib9  看多 ";
    QTest::newRow("adviser without a pair")
        << 4 << "" << false << "新闻资讯"
        << "#新闻资讯#【老周】  http://site.test/hudong.asp?id=u7 看多"
        << "";
    // The operator id ib9 is ignored for this type and the link has pid alone. In the dialog an
    // administrator's post gets no link at all.
    QTest::newRow("administrator") << 99 << "ib9" << true << "交易思想"
                                   << "#交易思想#【老周】  http://site.test/hudong.asp?pid=u7 看多"
                                   << "#交易思想#【Vornex】http://site.test/hudong.asp?pid=u7 看多";
}

void TstMicroblogWeibo::roomTexts() {
    QFETCH(int, userType);
    QFETCH(QString, ibOperId);
    QFETCH(bool, paired);
    QFETCH(QString, item);
    QFETCH(QString, official);
    QFETCH(QString, personal);
    TWeiboFixture f;
    f.Client.MeInfo.IBOperID = ibOperId;
    f.Login(userType, paired);
    const TRoomWeiboTexts texts =
        RoomMessageWeibo(f.Client.MeInfo, Site, item, QStringLiteral(" 看多 "));
    QCOMPARE(texts.Official, official);
    // An empty expected text in the row means that the personal account must be left out.
    QCOMPARE(texts.ToPerson, !personal.isEmpty());
    PostRoomWeibo(*f.Weibo, texts, f.Recorder());
    const TAsked first = f.NextPost();
    QCOMPARE(first.Account, QStringLiteral("official"));
    QCOMPARE(first.Text, official);
    QVERIFY(first.Picture.isEmpty());
    if (texts.ToPerson) {
        const TAsked second = f.NextPost();
        QCOMPARE(second.Account, QStringLiteral("personal"));
        QCOMPARE(second.Text, personal);
        // The personal post is answered first and fails, so the official result comes last and
        // must still be a success.
        f.Answer(second, false);
    }
    f.Answer(first, true);
    QVERIFY(f.WaitResults(texts.ToPerson ? 2 : 1));
    QCOMPARE(f.Results.last(), QStringLiteral("official ok"));
    // Both sides are compared as flags: with a pair there are two results and the first is the
    // failure, true on both sides; without one there is a single result, false on both.
    QCOMPARE(f.Results.size() == 2 && f.Results.first() == QLatin1String("personal failed"),
             texts.ToPerson);

    // An instruction has a fixed title and no link, and no blank separates the name from the text.
    const TRoomWeiboTexts order = RoomInstructionWeibo(f.Client.MeInfo, QStringLiteral("买入IF"));
    QCOMPARE(order.Official, QStringLiteral("#交易实验室#【老周】买入IF"));
    QCOMPARE(order.Personal, QStringLiteral("#交易实验室#【Vornex】买入IF"));
    // Holds for the unpaired row too: unlike RoomMessageWeibo, this function does not look at the
    // pair.
    QVERIFY(order.ToPerson);
}

void TstMicroblogWeibo::authorisationThroughTheServer() {
    TWeiboFixture f;
    f.Login(2, false);
    const QString callback = QStringLiteral("http://127.0.0.1:4567/callback");
    std::optional<bool> done;
    QUrl shown;
    QString token;
    std::function<void(const QString&)> answer;
    // Begins one attempt and returns the callback address that the client sent. Clearing answer
    // first lets the test see whether this attempt asked for a window.
    const auto start = [&] {
        done.reset();
        answer = nullptr;
        f.Weibo->Authorization(
            callback,
            [&](const QUrl& Page, const QString& Token, std::function<void(const QString&)> A) {
                shown = Page;
                token = Token;
                // Kept so that the test can play the window: a verifier means success, an empty
                // string that the user gave up.
                answer = std::move(A);
            },
            [&](bool IsOk) { done = IsOk; });
        return wire::Str(f.Next(pc::MICROBLOG_AUTH), QLatin1String("callback"));
    };
    // The server's reply to the start step. Address and token are filled in even for a refusal, so
    // the client has to go by ok alone.
    const auto started = [&](bool Ok) {
        f.Server.Send(pc::MICROBLOG_AUTH, wire::TJsonWriter()
                                              .Add("step", "start")
                                              .Add("ok", Ok)
                                              .Add("authorize", "https://mb.test/authorize?t=T1")
                                              .Add("token", "T1")
                                              .Text());
    };

    // The server refuses: no window, a failure.
    QCOMPARE(start(), callback);
    started(false);
    QVERIFY(QTest::qWaitFor([&] { return done.has_value(); }, 5000));
    QCOMPARE(done, std::optional<bool>(false));
    QVERIFY(!answer);

    // The user gives up in the window: nothing more goes to the server.
    QCOMPARE(start(), callback);
    started(true);
    QVERIFY(QTest::qWaitFor([&] { return bool(answer); }, 5000));
    QCOMPARE(shown, QUrl(QStringLiteral("https://mb.test/authorize?t=T1")));
    QCOMPARE(token, QStringLiteral("T1"));
    answer(QString());
    // No wait is needed here: giving up reports the failure before answer returns.
    QCOMPARE(done, std::optional<bool>(false));
    QTest::qWait(100);
    QCOMPARE(f.Server.Unread(), 0);

    // The callback got the verifier: the server exchanges it, and the user has a pair.
    start();
    started(true);
    QVERIFY(QTest::qWaitFor([&] { return bool(answer); }, 5000));
    answer(QStringLiteral("V1"));
    // The token from the start step goes back with the verifier, so the server can tell which
    // authorisation it belongs to.
    const QJsonObject verify = f.Next(pc::MICROBLOG_AUTH);
    QCOMPARE(wire::Str(verify, QLatin1String("step")), QStringLiteral("verify"));
    QCOMPARE(wire::Str(verify, QLatin1String("token")), QStringLiteral("T1"));
    QCOMPARE(wire::Str(verify, QLatin1String("verifier")), QStringLiteral("V1"));
    // The verifier alone settles nothing; the pair counts once the server has confirmed the
    // exchange.
    QVERIFY(!done && !f.Weibo->HasPersonal());
    // The reply carries no token or secret, just the outcome.
    f.Server.Send(pc::MICROBLOG_AUTH, QStringLiteral("{\"step\":\"verify\",\"ok\":true}"));
    QVERIFY(QTest::qWaitFor([&] { return done.has_value(); }, 5000));
    QCOMPARE(done, std::optional<bool>(true));
    QVERIFY(f.Weibo->HasPersonal());

    // Without a service it fails at once.
    f.Client.WeiboService = false;
    done.reset();
    // The null window function shows that the failure comes before any window is asked for, and
    // done is set by the time the call returns.
    f.Weibo->Authorization(callback, nullptr, [&](bool IsOk) { done = IsOk; });
    QCOMPARE(done, std::optional<bool>(false));
}

void TstMicroblogWeibo::aNewLoginFailsWhatIsPending() {
    TWeiboFixture f;
    f.Login(2, true);
    QVERIFY(f.Weibo->SendToOfficial(QStringLiteral("a"), {},
                                    [&](bool IsOk) { f.Results << (IsOk ? "ok" : "failed"); }));
    // Reading the request proves that the post went out, so it is still waiting for its answer
    // when the session changes.
    const TAsked post = f.NextPost();
    // The login values applied again in the same session (a phone message's credit) keep it.
    f.Weibo->SetupFromLogin();
    QCOMPARE(f.Weibo->Pending(), 1);
    // A login answer starts a new session: the old one's answer will never come.
    f.Server.Send(pc::LOGIN, QStringLiteral("{\"errorid\":0}"));
    // The count must have risen before SetupFromLogin runs again, or that call would take the
    // session for the old one and keep the post.
    QTRY_COMPARE_WITH_TIMEOUT(f.Client.LoginAnswers(), 1, 5000);
    f.Weibo->SetupFromLogin();
    // The post's own callback receives the failure during the call, so a caller is not left
    // waiting.
    QCOMPARE(f.Results, QStringList{"failed"});
    QCOMPARE(f.Weibo->Pending(), 0);
    // A late answer changes nothing.
    f.Answer(post, true);
    // A fixed wait, because the right outcome is that nothing happens. A second call of the
    // callback would add an entry to Results.
    QTest::qWait(200);
    QCOMPARE(f.Results, QStringList{"failed"});
}

// Runs without a GUI application; the authorisation window is therefore played by a function
// passed to Authorization.
QTEST_GUILESS_MAIN(TstMicroblogWeibo)
#include "tst_microblog_weibo.moc"
