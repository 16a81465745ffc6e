// The chat server's microblog requests against the local stand-in service, which checks every
// OAuth 1.0a signature: the login answer keeps the keys and pairs to the server, customers never
// post, staff post to the official account and, after the authorisation the server conducts, to
// their own; a slow service holds up nobody else.

#include "TestServer.h"
#include "handlers/uMicroblogHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "support/MicroblogStandin.h"
#include "uChatServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace pc = protocol;

namespace {

// Stored for zj01 in initTestCase() and looked for in the login answers, where it must not appear.
const QString UserSecret = QStringLiteral("zj01-own-secret");

std::function<void(TServerSettings&)> PointedAt(TListeningProcess& Service) {
    const QString api = QStringLiteral("http://") + Service.Address() + QStringLiteral("/");
    // Captures the finished address by value, so the returned function doesn't depend on Service
    // or on this call's locals.
    return [api](TServerSettings& s) {
        s.MicroblogApi = api;
        s.SystemAppKey = standin::AppKey;
        s.SystemAppSecret = standin::AppSecret;
        s.SystemOauthToken = standin::OfficialToken;
        s.SystemOauthTokenSecret = standin::OfficialSecret;
    };
}

// Builds the request text for one post. The id comes back in the answer and ties the two together;
// an empty picture means a post with text only.
QString Post(int Id, const QString& Account, const QString& Text, const QString& Picture = {}) {
    return wire::TJsonWriter()
        .Add("requestid", Id)
        .Add("account", Account)
        .Add("text", Text)
        .Add("picture", Picture)
        .Text();
}

// The answer to the post `Id` of `Client`.
std::optional<bool> Answer(TRawClient& Client, int Id, int Ms = 15000) {
    // Takes just the next post answer. If it carries another id the result is empty rather than a
    // further wait, so answers must be asked for in the order they arrive.
    const auto answer = Client.Wait(pc::MICROBLOG_POST, Ms);
    if (!answer || wire::Int(*answer, QLatin1String("requestid")) != Id)
        return std::nullopt;
    // The result has three states: true, false and none. Comparing with an optional holding false
    // therefore requires a real refusal, and a timeout fails the test.
    return wire::Bool(*answer, QLatin1String("ok"));
}

// The user allows the program on the service's page; the address the browser is sent to.
QUrl Allow(const QUrl& Page) {
    // Plays the part of the browser: it submits the service's form and returns the address the
    // service redirects to.
    QNetworkAccessManager network;
    QUrl form = Page;
    // Removes the query from the address, since the token travels in the form body instead.
    form.setQuery(QString());
    QNetworkRequest request(form);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    // The redirect leads to the callback address, where this test runs no listener. It must be
    // read, not followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QUrlQuery body;
    body.addQueryItem(QStringLiteral("oauth_token"),
                      QUrlQuery(Page).queryItemValue(QStringLiteral("oauth_token")));
    body.addQueryItem(QStringLiteral("account"), QStringLiteral("演示用户"));
    body.addQueryItem(QStringLiteral("allow"), QStringLiteral("1"));
    // Full encoding is needed because the account name isn't ASCII.
    QNetworkReply* reply = network.post(request, body.toString(QUrl::FullyEncoded).toUtf8());
    (void)QTest::qWaitFor([&] { return reply->isFinished(); }, 10000);
    // Without a reply in time the header is empty and so is the address, which then fails the
    // caller's host comparison.
    const QUrl target(QString::fromUtf8(reply->rawHeader("Location")));
    delete reply;
    return target;
}

} // namespace

class TstMicroblogServer : public QObject {
    Q_OBJECT
    TListeningProcess FService;
    // Declared after the service, so it is destroyed first and no server outlives the service it
    // posts to.
    std::unique_ptr<TTestServer> FServer;

    // Counts lines in the service's output that begin with "post ". The output grows over the
    // whole run, so only the difference between two counts means something.
    int Posts() { return FService.Output().count(QStringLiteral("\npost ")); }

private slots:
    void initTestCase();
    void serviceAddresses_data();
    void serviceAddresses();
    void loginAnswerKeepsTheKeys_data();
    void loginAnswerKeepsTheKeys();
    void refusedPostsReachNothing_data();
    void refusedPostsReachNothing();
    void officialPostWithAndWithoutPicture();
    void pictureFromTheSharedImageWebRoot();
    void authorisationThroughTheServer();
    void slowServiceHoldsUpNobody();
};

// The service has to start first, because the server's settings need its address.
void TstMicroblogServer::initTestCase() {
    QVERIFY2(StartMicroblogStandin(FService), qPrintable(FService.Output()));
    FServer = std::make_unique<TTestServer>(PointedAt(FService));
    FServer->Server().Accounts().SetToken(QStringLiteral("zj01"), QStringLiteral("zj01-own"),
                                          UserSecret);
}

// An empty page stands for a configuration that must leave the service switched off.
void TstMicroblogServer::serviceAddresses_data() {
    QTest::addColumn<QString>("api");
    QTest::addColumn<QString>("appKey");
    QTest::addColumn<QString>("authorizeUrl");
    QTest::addColumn<QString>("uploadUrl");
    QTest::addColumn<QString>("page"); // for the token "a+b"; empty: no service
    // With no authorise address set, the page is derived from the API address. The plus in the
    // token must become %2B, or it would be read as a blank.
    QTest::newRow("on this machine") << "http://127.0.0.1:5/"
                                     << "k"
                                     << ""
                                     << ""
                                     << "http://127.0.0.1:5/oauth/authorize?oauth_token=a%2Bb";
    // Here the API address lacks its final slash, and the derived page must still have exactly
    // one.
    QTest::newRow("localhost") << "http://localhost:5"
                               << "k"
                               << ""
                               << ""
                               << "http://localhost:5/oauth/authorize?oauth_token=a%2Bb";
    // A configured authorise page keeps its own query, and the token is added behind it with &.
    QTest::newRow("https, an address of its own")
        << "https://mb.example/api"
        << "k"
        << "https://auth.example/go?app=1"
        << "https://upload.example/pic"
        << "https://auth.example/go?app=1&oauth_token=a%2Bb";
    // Plain http is accepted for this machine only, as the first two rows show; elsewhere the keys
    // and posts would travel unencrypted.
    QTest::newRow("plain http elsewhere") << "http://mb.example"
                                          << "k"
                                          << ""
                                          << ""
                                          << "";
    // One unacceptable address is enough to switch off the whole service, even when the API itself
    // uses https.
    QTest::newRow("one address in plain http") << "https://mb.example"
                                               << "k"
                                               << ""
                                               << "http://upload.example/pic"
                                               << "";
    QTest::newRow("no address") << ""
                                << "k"
                                << ""
                                << ""
                                << "";
    QTest::newRow("no application key") << "https://mb.example"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
}

void TstMicroblogServer::serviceAddresses() {
    QFETCH(QString, api);
    QFETCH(QString, appKey);
    QFETCH(QString, authorizeUrl);
    QFETCH(QString, uploadUrl);
    QFETCH(QString, page);
    TServerSettings settings;
    settings.MicroblogApi = api;
    settings.SystemAppKey = appKey;
    settings.MicroblogAuthorizeUrl = authorizeUrl;
    settings.MicroblogUploadUrl = uploadUrl;
    const TMicroblogService service(settings);
    QCOMPARE(service.Available(), !page.isEmpty());
    // The page is asked for only when the service is available; the other rows end with the check
    // above.
    if (service.Available())
        QCOMPARE(service.AuthorizePage(QStringLiteral("a+b")).toEncoded(), page.toLatin1());
}

// The administrator may use the service but has no pair, so the two flags must be reported
// independently.
void TstMicroblogServer::loginAnswerKeepsTheKeys_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("service");
    QTest::addColumn<bool>("paired");
    QTest::newRow("customer") << "kh01" << false << false;
    QTest::newRow("expert with a pair") << "zj01" << true << true;
    QTest::newRow("administrator") << "admin" << true << false;
}

void TstMicroblogServer::loginAnswerKeepsTheKeys() {
    QFETCH(QString, user);
    QFETCH(bool, service);
    QFETCH(bool, paired);
    TRawClient client(FServer->Port());
    QCOMPARE(client.Login(user, TTestServer::Password), 0);
    const QJsonObject& a = client.LoginAnswer;
    // The whole answer is searched as text as well, so a secret would be found under any field
    // name and at any depth.
    const QByteArray text = QJsonDocument(a).toJson();
    // Checks the field names too, because a field sent with an empty value would slip past the
    // search for secrets.
    for (const char* key : {"systemappkey", "systemappsecret", "systemoauth_token",
                            "systemoauth_token_secret", "oauth_token", "oauth_token_secret"})
        QVERIFY2(!a.contains(QLatin1String(key)), key);
    for (const QString& secret :
         {standin::AppSecret, standin::OfficialToken, standin::OfficialSecret, UserSecret})
        QVERIFY(!text.contains(secret.toUtf8()));
    // Two yes-or-no flags are what the client learns instead: whether it may post at all, and
    // whether the server holds a pair for this user.
    QCOMPARE(wire::Bool(a, QLatin1String("weiboservice")), service);
    QCOMPARE(wire::Bool(a, QLatin1String("weibotoken")), paired);
}

// Each request uses id 1, the id the test waits for.
void TstMicroblogServer::refusedPostsReachNothing_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("request");
    QTest::newRow("customer, official") << "kh01" << Post(1, "official", "我是官方");
    QTest::newRow("customer, personal") << "kh01" << Post(1, "personal", "我是官方");
    // kf01 is allowed to post, so what is missing here is only a pair of its own.
    QTest::newRow("staff without a pair") << "kf01" << Post(1, "personal", "个人");
    QTest::newRow("unknown account") << "zj01" << Post(1, "firm", "x");
    // Blanks and line breaks alone count as no text.
    QTest::newRow("empty text") << "zj01" << Post(1, "official", " \n");
    QTest::newRow("text too long") << "zj01" << Post(1, "official", QString(701, QChar(u'多')));
    // The name tries to climb out of the picture folder; a picture must be named, not reached by a
    // path.
    QTest::newRow("picture outside images/") << "zj01" << Post(1, "official", "x", "../../chat.db");
    // The name has a proper form but no file behind it yet. officialPostWithAndWithoutPicture()
    // later creates a file of this very name, so this row has to run before it.
    QTest::newRow("picture not uploaded")
        << "zj01" << Post(1, "official", "x", "0123456789abcdef0123456789abcdef.png");
}

void TstMicroblogServer::refusedPostsReachNothing() {
    QFETCH(QString, user);
    QFETCH(QString, request);
    TRawClient client(FServer->Port());
    QCOMPARE(client.Login(user, TTestServer::Password), 0);
    // Counted after the login and just before the request, so posts from earlier rows don't
    // matter.
    const int before = Posts();
    client.Send(pc::MICROBLOG_POST, request);
    QCOMPARE(Answer(client, 1), std::optional<bool>(false));
    // Gives a post that was wrongly sent on despite the refusal time to show up in the output.
    QTest::qWait(200);
    QCOMPARE(Posts(), before);
    QVERIFY(!FService.Output().contains(QStringLiteral("refused")));
}

void TstMicroblogServer::officialPostWithAndWithoutPicture() {
    TRawClient client(FServer->Port());
    QCOMPARE(client.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
    // Plus, ampersand and equals sign would damage the text or its signature if they weren't
    // encoded on the way.
    client.Send(pc::MICROBLOG_POST, Post(7, "official", "#盘中寄语#【王专家】 多单 1+1&a=b"));
    QCOMPARE(Answer(client, 7), std::optional<bool>(true));
    // The line break at the end shows that the text arrived whole and that no picture was noted
    // after it.
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: #盘中寄语#【王专家】 多单 1+1&a=b\n")));

    const TServerSettings& s = FServer->Settings();
    // The folder in which this server looks for pictures, put together from its own settings.
    const QString images = s.PublishRoot + QLatin1Char('/') + s.FtpRootDir + "/images";
    QVERIFY(QDir().mkpath(images));
    const QString name = QStringLiteral("0123456789abcdef0123456789abcdef.png");
    QFile picture(images + QLatin1Char('/') + name);
    QVERIFY(picture.open(QIODevice::WriteOnly));
    // Eight bytes of PNG signature and 300 of filler make 308, the size expected in the service's
    // output below.
    const qint64 size = picture.write(QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, 'p'));
    // Closing writes out buffered data, so the server reads the complete file.
    picture.close();
    // Signed with the pair the server keeps, which the stand-in does not know: a failure.
    client.Send(pc::MICROBLOG_POST, Post(8, "personal", "带图", name));
    // The failure comes from the service and not from a check in the server, as the logged refusal
    // in the next line proves.
    QCOMPARE(Answer(client, 8), std::optional<bool>(false));
    QVERIFY(FService.WaitFor(QStringLiteral("refused POST /statuses/upload: unknown token")));
    client.Send(pc::MICROBLOG_POST, Post(9, "official", "带图", name));
    // The same picture goes through with the official pair, so the refusal before was due to the
    // token alone.
    QCOMPARE(Answer(client, 9), std::optional<bool>(true));
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: 带图 (picture, %1 bytes)").arg(size)));
}

// The node gets no copy of the picture, so a successful post means it fetched the file over HTTP.
void TstMicroblogServer::pictureFromTheSharedImageWebRoot() {
    // A node of a cluster: the pictures are on the web server the nodes share, not on its disk.
    QTemporaryDir shared;
    QVERIFY(QDir(shared.path()).mkpath(QStringLiteral("images")));
    const QString name = QStringLiteral("fedcba9876543210fedcba9876543210.jpg");
    QFile picture(shared.filePath(QStringLiteral("images/") + name));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    QVERIFY(picture.write(QByteArray(4000, 'j')) == 4000);
    picture.close();
    // Serves the temporary folder and stands in for the shared web server.
    THttpPublisher web(shared.path(), {}, {});
    QString error;
    // Port 0 lets the system choose a free port, which is why web.Port() is read only after the
    // start.
    QVERIFY2(web.Start(QStringLiteral("127.0.0.1"), 0, &error), qPrintable(error));
    const auto settings = PointedAt(FService);
    // Applies the usual settings first and then adds the shared picture address. The captured
    // objects are declared before the node and so outlive it.
    TTestServer node([&](TServerSettings& s) {
        settings(s);
        s.ImageWebRoot = QStringLiteral("http://127.0.0.1:%1/images/").arg(web.Port());
    });
    TRawClient client(node.Port());
    QCOMPARE(client.Login(QStringLiteral("kf01"), TTestServer::Password), 0);
    client.Send(pc::MICROBLOG_POST, Post(1, "official", "共享图", name));
    QCOMPARE(Answer(client, 1), std::optional<bool>(true));
    // The byte count equals the file written above, so the picture came through complete.
    QVERIFY(FService.WaitFor(QStringLiteral("to Vornex官方: 共享图 (picture, 4000 bytes)")));
    // A well-formed name that the web server doesn't have must refuse the post rather than send
    // the text without its picture.
    client.Send(pc::MICROBLOG_POST,
                Post(2, "official", "x", QStringLiteral("00000000000000000000000000000000.jpg")));
    QCOMPARE(Answer(client, 2), std::optional<bool>(false));
}

void TstMicroblogServer::authorisationThroughTheServer() {
    TRawClient client(FServer->Port());
    // gw01 starts without a pair, which the next check confirms; the rest of the test gives it
    // one.
    QCOMPARE(client.Login(QStringLiteral("gw01"), TTestServer::Password), 0);
    QVERIFY(!wire::Bool(client.LoginAnswer, QLatin1String("weibotoken")));
    // Asks the server to begin an authorisation with this callback. No answer in time gives an
    // empty object.
    const auto start = [&](const QString& Callback) {
        client.Send(pc::MICROBLOG_AUTH,
                    wire::TJsonWriter().Add("step", "start").Add("callback", Callback).Text());
        return client.Wait(pc::MICROBLOG_AUTH, 15000).value_or(QJsonObject());
    };
    // Hands the token and the verifier from the redirect back to the server, which finishes the
    // authorisation. Only success or failure is returned, not the pair.
    const auto verify = [&](const QString& Token, const QString& Verifier) {
        client.Send(pc::MICROBLOG_AUTH, wire::TJsonWriter()
                                            .Add("step", "verify")
                                            .Add("token", Token)
                                            .Add("verifier", Verifier)
                                            .Text());
        return wire::Bool(client.Wait(pc::MICROBLOG_AUTH, 15000).value_or(QJsonObject()),
                          QLatin1String("ok"));
    };
    // The service sends the user's browser to the client's own machine only.
    for (const char* callback :
         {"http://evil.example:80/callback", "https://127.0.0.1:5/cb", "http://127.0.0.1/callback",
          "http://u@127.0.0.1:5/cb", "http://127.0.0.2:5/cb", "oob"})
        QVERIFY2(!wire::Bool(start(QLatin1String(callback)), QLatin1String("ok")), callback);
    // The bad callbacks were turned down before the service was asked for anything. This holds
    // only while no earlier slot starts an authorisation on the shared service.
    QVERIFY(!FService.Output().contains(QStringLiteral("request_token")));
    QVERIFY(!verify(QStringLiteral("t"), QStringLiteral("v"))); // nothing started

    // Both loopback forms are accepted, IPv6 and IPv4, each with an explicit port. The second
    // round also shows that a user who already has a pair can authorise again.
    for (const char* callback : {"http://[::1]:4567/callback", "http://127.0.0.1:4567/callback"}) {
        const QJsonObject started = start(QLatin1String(callback));
        QVERIFY2(wire::Bool(started, QLatin1String("ok")), callback);
        const QUrl page(wire::Str(started, QLatin1String("authorize")));
        const QString token = wire::Str(started, QLatin1String("token"));
        // The page must carry the same token the client was given, since the client later returns
        // that token with the verifier.
        QCOMPARE(QUrlQuery(page).queryItemValue(QStringLiteral("oauth_token")), token);
        const QUrl back = Allow(page);
        // The browser is sent back to the callback the client named, and the verifier comes in
        // that address.
        QCOMPARE(back.host(), QUrl(QLatin1String(callback)).host());
        const QString verifier = QUrlQuery(back).queryItemValue(QStringLiteral("oauth_verifier"));
        QVERIFY(!verifier.isEmpty());
        QVERIFY(verify(token, verifier));
        QVERIFY(FService.WaitFor(QStringLiteral("authorised the program for 演示用户")));
        // The temporary credentials served once.
        QVERIFY(!verify(token, verifier));
    }

    // Sent on the connection that did the authorisation: the new pair works at once, without
    // another login.
    client.Send(pc::MICROBLOG_POST, Post(3, "personal", "#每日行情#【Vornex】看多"));
    QCOMPARE(Answer(client, 3), std::optional<bool>(true));
    // The post arrives under the account that gave its consent on the page, not under the official
    // one.
    QVERIFY(FService.WaitFor(QStringLiteral("to 演示用户: #每日行情#【Vornex】看多\n")));
    // The next login knows of the pair, and still carries none of it.
    client.Socket().disconnectFromHost();
    // Waits for the old connection to end before the same user logs in again.
    QVERIFY(client.WaitDisconnected());
    TRawClient later(FServer->Port());
    // Repeats the login until it succeeds, for at most ten seconds, so a first refusal isn't yet a
    // failure.
    QVERIFY(QTest::qWaitFor(
        [&] { return later.Login(QStringLiteral("gw01"), TTestServer::Password) == 0; }, 10000));
    QVERIFY(wire::Bool(later.LoginAnswer, QLatin1String("weibotoken")));
    // Searching the text for this one name also covers the secret's field and the official pair's
    // fields, which contain it.
    QVERIFY(!QJsonDocument(later.LoginAnswer).toJson().contains("oauth_token"));
}

void TstMicroblogServer::slowServiceHoldsUpNobody() {
    TListeningProcess slow;
    // Long enough that a loaded machine still answers the others well before the service.
    QVERIFY2(StartMicroblogStandin(slow, {QStringLiteral("--delay"), QStringLiteral("8")}),
             qPrintable(slow.Output()));
    // Needs a server of its own, because the shared one is tied to the service that answers
    // without delay.
    TTestServer server(PointedAt(slow));
    TRawClient poster(server.Port());
    TRawClient other(server.Port());
    QCOMPARE(poster.Login(QStringLiteral("zj01"), TTestServer::Password), 0);
    QCOMPARE(other.Login(QStringLiteral("kh01"), TTestServer::Password), 0);
    QElapsedTimer clock;
    clock.start();
    // Read from the handler, so the test follows when the limit is changed.
    const int underway = TMicroblogHandler::MaxPostsUnderway;
    // Sends one post more than may be under way, without waiting for an answer in between. The
    // last id, underway + 1, is the one to be refused.
    for (int id = 1; id <= underway + 1; ++id)
        poster.Send(pc::MICROBLOG_POST, Post(id, "official", QStringLiteral("慢%1").arg(id)));
    // One post too many is refused at once; the others wait for the service, nobody else does.
    QCOMPARE(Answer(poster, underway + 1, 6000), std::optional<bool>(false));
    // The service notes the post when it arrives, well before its delayed answer, so the first
    // post is known to be in progress here.
    QVERIFY(slow.WaitFor(QStringLiteral("to Vornex官方: 慢1\n")));
    // Both the other user and the poster itself still get served while the posts are waiting.
    QVERIFY(other.Sync());
    QVERIFY(poster.Sync());
    // Six seconds lie clearly below the service's delay of eight, so none of the steps above can
    // have waited for it.
    QVERIFY(clock.elapsed() < 6000);
    // Collects the ids without assuming an order. A repeated answer would leave the set too small
    // for the size check below.
    QSet<int> answered;
    for (int i = 0; i < underway; ++i) {
        const auto answer = poster.Wait(pc::MICROBLOG_POST, 20000);
        // The refusal of the extra post must not harm the accepted ones; each of them still has to
        // succeed.
        QVERIFY(answer && wire::Bool(*answer, QLatin1String("ok")));
        answered << wire::Int(*answer, QLatin1String("requestid"));
    }
    QCOMPARE(answered.size(), underway);
    QVERIFY(!answered.contains(underway + 1));
    // Shows that the answers really waited for the service. The limit is half a second under the
    // eight-second delay, to allow for timer inaccuracy.
    QVERIFY(clock.elapsed() >= 7500);
}

// No window is used, but the sockets and the network manager need the event loop of the core
// application this macro creates.
QTEST_GUILESS_MAIN(TstMicroblogServer)
#include "tst_microblog_server.moc"
