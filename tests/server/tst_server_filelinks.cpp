// Passwords of shared files stay on the server: lists and answers say only whether a file has
// one, a protected file leaves the HTTP publisher only through a short-lived link that the chat
// server hands out for the right password, and a refused request tells nothing of the file.

#include "TestServer.h"
#include "handlers/uFileShareHandler.h"
#include "link/uProtocolConstant.h"
#include "link/uWireJson.h"
#include "net/uHttpPublisher.h"
#include "shell/uPasswordHash.h"
#include "store/uShareFolders.h"
#include "uChatServer.h"
#include "uSignedToken.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace protocol;

namespace {

// Each test builds its own server, publisher and three shared files, then acts as a logged-in user
// over the chat protocol and as a plain HTTP reader. A link request goes to the chat server, which
// answers with an address; that address is then fetched from the publisher. Both sides share this
// key, so the tests can also make tokens of their own that are wrong in one chosen respect. Stored
// passwords are read straight from the database, because the answers are expected not to show
// them.
const QString Key = QStringLiteral("link-key-of-the-test");
const QString Secret = QStringLiteral("s3cret");
// Saved names are 32 characters plus an extension and differ from the names users see, so tests
// can look for either kind in an answer.
const QString Protected = QStringLiteral("0123456789abcdef0123456789abcdef.pdf");
const QString Open = QStringLiteral("fedcba9876543210fedcba9876543210.txt");
const QString Stranger = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.doc");

// A server with its publisher wired as vornex-chatd wires it, zj01's protected report and open
// notes, and zj02's protected file, which kh01 (a contact of zj01 only) may not see.
class TFileLinkFixture {
public:
    TFileLinkFixture()
        : Server([](TServerSettings& s) { s.LinkKey = Key; })
        , Http(Server.StartPublisher()) {
        // A null publisher is only recorded here; tests that fetch over HTTP check this flag
        // before they go on.
        Ok = Http != nullptr;
        Base = Ok ? QStringLiteral("http://127.0.0.1:%1/").arg(Http->Port()) : QString();
        ReportId = Add("zj01", "report.pdf", Protected, Secret, "the report");
        NotesId = Add("zj01", "notes.txt", Open, "", "open notes");
        StrangerId = Add("zj02", "secret-plan.doc", Stranger, "zz", "plan");
    }

    // Plants a file and its database row directly, without an upload, and returns the row's ID.
    // The folder must match the address that Plain builds, or the publisher would not find the
    // file.
    int Add(const char* owner, const char* name, const QString& save, const QString& pwd,
            const QByteArray& content) {
        const QString folder = Server.Settings().PublishRoot + "/ShareFiles/" + owner;
        QDir().mkpath(folder);
        QFile file(folder + "/" + save);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        // The password goes in exactly as given, in plain text, which the first edit step below
        // relies on. The size is always 1, whatever the content.
        Server.Dump(QStringLiteral("INSERT INTO vx_file_share (UserID, FileName, FileSize, "
                                   "SaveName, Pwd, Mark, IsOk, Date) VALUES ('%1', '%2', 1, "
                                   "'%3', '%4', 'm', 1, '2024-01-01 10:00:00')")
                        .arg(QLatin1String(owner), QLatin1String(name), save, pwd));
        // The highest ID is taken to be the row just inserted, so nothing else may insert between
        // the two statements.
        return Server.Dump(QStringLiteral("SELECT MAX(ID) FROM vx_file_share")).toInt();
    }

    // A logged-in user whose contact list the server knows.
    std::unique_ptr<TRawClient> User(const QString& id) {
        auto c = std::make_unique<TRawClient>(Server.Port());
        // The contact list is requested and awaited before the client is handed out, because what
        // a user may see depends on it. If the login fails the client is still returned, and the
        // caller's next wait shows the failure.
        if (c->Login(id, TTestServer::Password) == 0) {
            c->Send(IM_FRIEND_LIST, QStringLiteral("{}"));
            c->Wait(IM_FRIEND_LIST);
        }
        return c;
    }

    static QJsonObject Link(TRawClient& c, int id, const QString& pwd) {
        c.Send(SHARE_FILE_LINK, wire::TJsonWriter().Add("fileid", id).Add("pwd", pwd).Text());
        // No answer becomes an empty object, so callers can read fields without checking first.
        return c.Wait(SHARE_FILE_LINK).value_or(QJsonObject());
    }

    QString Plain(const char* owner, const QString& save) const {
        return Base + QStringLiteral("ShareFiles/") + QLatin1String(owner) + "/" + save;
    }

    // Server must stay declared before Http: the publisher is started from it in the initializer
    // list, and members are destroyed in reverse, so the publisher goes first.
    TTestServer Server;
    std::unique_ptr<THttpPublisher> Http;
    bool Ok = false;
    QString Base;
    int ReportId = 0, NotesId = 0, StrangerId = 0;
};

// Flattens a whole answer to text, so one search covers every field, including those a test does
// not know by name.
QString Text(const QJsonObject& o) {
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

class TestFileLinks : public QObject {
    Q_OBJECT

private slots:
    void listsAndAnswersCarryNoPassword() {
        TFileLinkFixture f;
        QVERIFY(f.Ok);
        // Both views matter: kh01 sees the list as a contact, zj01 as the owner, and neither may
        // get the password.
        for (const char* who : {"kh01", "zj01"}) {
            auto c = f.User(QLatin1String(who));
            c->Send(SHARE_FILE_LIST, wire::TJsonWriter().Add("userid", "zj01").Text());
            const auto answer = c->Wait(SHARE_FILE_LIST);
            QVERIFY(answer);
            QVERIFY2(!Text(*answer).contains(Secret), who);
            // The list is JSON text inside a JSON field, so it has to be parsed a second time.
            const QJsonArray list =
                QJsonDocument::fromJson(wire::Str(*answer, QLatin1String("filelist")).toUtf8())
                    .array();
            // The report comes first and the open notes second; zj02's file is not in zj01's list.
            QCOMPARE(list.size(), 2);
            QVERIFY(!list[0].toObject().contains(QLatin1String("pwd")));
            QVERIFY(list[0].toObject().value(QLatin1String("haspwd")).toBool());
            QVERIFY(!list[1].toObject().value(QLatin1String("haspwd")).toBool());
        }

        // The owner's edit: an empty password keeps the old one, a new one replaces it, and only
        // an explicit clear removes it; the answer never carries it, and a password set through
        // the server is stored only as a hash.
        auto owner = f.User(QStringLiteral("zj01"));
        const QString pwdOf = QStringLiteral("SELECT Pwd FROM vx_file_share WHERE ID = %1");
        // Pwd is what the edit sends, Stored the password that must hold afterwards; an empty
        // Stored means none is left.
        struct TStep {
            const char* Pwd;
            bool Clear;
            const char* Stored;
        };
        // The steps build on each other and cannot be reordered: "s3cret" survives the empty edit,
        // "n3w" replaces it, and the clear then removes "n3w".
        for (const TStep& step :
             {TStep{"", false, "s3cret"}, TStep{"n3w", false, "n3w"}, TStep{"", true, ""}}) {
            wire::TJsonWriter edit;
            edit.Add("fileid", f.ReportId)
                .Add("filename", "report.pdf")
                .Add("pwd", step.Pwd)
                .Add("mark", "m2");
            if (step.Clear)
                edit.Add("clearpwd", true);
            owner->Send(EDIT_FILE_SHARE, edit.Text());
            const auto answer = owner->Wait(EDIT_FILE_SHARE);
            QVERIFY(answer && wire::Bool(*answer, QLatin1String("ok")));
            const QString stored = f.Server.Dump(pwdOf.arg(f.ReportId));
            QCOMPARE(stored.isEmpty(), *step.Stored == 0);
            // A hash cannot be compared with the password itself, so Verify decides. In the first
            // step the row still holds the planted plain text, which Verify must accept as well.
            if (*step.Stored)
                QVERIFY2(passwordhash::Verify(QLatin1String(step.Stored), stored),
                         qPrintable(stored));
            // Only the second step sends a password, so only then is the stored value a hash; the
            // others leave plain text or nothing.
            QCOMPARE(passwordhash::IsHash(stored), *step.Pwd != 0);
            const QJsonObject info =
                wire::ParseObject(wire::Str(*answer, QLatin1String("fileinfo")));
            QVERIFY(!info.contains(QLatin1String("pwd")));
            QCOMPARE(info.value(QLatin1String("haspwd")).toBool(), *step.Stored != 0);
            QVERIFY(!Text(*answer).contains(QLatin1String("n3w")));
        }
    }

    void refusedRequestsTellNothingOfTheFile_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("error"); // the link's errorinfo
        // A stranger's file with the right password and a file that does not exist get the same
        // words, so the answer does not reveal which case it was.
        const QString generic = QStringLiteral("该文件不存在或您无权下载！");
        // The %1 is filled in by the test itself, since the file's ID is known only once its
        // fixture exists.
        QTest::newRow("edit a stranger's file")
            << EDIT_FILE_SHARE << R"({"fileid":%1,"filename":"mine.doc","pwd":"","mark":""})"
            << QString();
        QTest::newRow("delete a stranger's file")
            << DEL_FILE_SHARE << R"({"fileid":%1,"savename":"x"})" << QString();
        QTest::newRow("link of a stranger's file, right password")
            << SHARE_FILE_LINK << R"({"fileid":%1,"pwd":"zz"})" << generic;
        QTest::newRow("link of a missing file")
            << SHARE_FILE_LINK << R"({"fileid":999})" << generic;
    }

    void refusedRequestsTellNothingOfTheFile() {
        QFETCH(int, code);
        QFETCH(QString, request);
        QFETCH(QString, error);
        TFileLinkFixture f;
        auto customer = f.User(QStringLiteral("kh01"));
        customer->Send(code, request.arg(f.StrangerId));
        const auto answer = customer->Wait(code);
        // An answer must have come; otherwise the searches below would have nothing to look at.
        QVERIFY(answer);
        QVERIFY(!wire::Bool(*answer, QLatin1String("ok")));
        // The visible name, the saved name, the owner and the password must all be absent. The
        // two-letter password is searched with its quotes, so that it cannot match inside another
        // word.
        for (const QString& secret : {QStringLiteral("secret-plan"), Stranger.left(32),
                                      QStringLiteral("zj02"), QStringLiteral("\"zz\"")})
            QVERIFY2(!Text(*answer).contains(secret), qPrintable(Text(*answer)));
        // The edit and delete rows expect this field to be empty; only the link rows carry a text.
        QCOMPARE(wire::Str(*answer, QLatin1String("errorinfo")), error);
        QVERIFY(wire::Str(*answer, QLatin1String("url")).isEmpty());
    }

    void protectedFileNeedsAValidToken_data() {
        QTest::addColumn<QString>("token");
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The subject ties a token to one owner and one saved file, which the "another file" row
        // depends on.
        const QString subject = TShareFolders::LinkSubject(QStringLiteral("zj01"), Protected);
        const QByteArray key = Key.toUtf8();
        QTest::newRow("none") << QString();
        // The expiry is still ahead and the shape is right, so only the signature can be the
        // reason for the refusal.
        QTest::newRow("forged")
            << QStringLiteral("%1.AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA").arg(now + 100);
        QTest::newRow("expired") << signedtoken::Make(key, "file", subject, now - 1);
        // From "expired" on, each row changes one part of an otherwise valid token: its time, key,
        // subject or purpose. A 403 therefore points to the check of that part.
        QTest::newRow("another key") << signedtoken::Make("other", "file", subject, now + 100);
        QTest::newRow("another file") << signedtoken::Make(
            key, "file", TShareFolders::LinkSubject(QStringLiteral("zj01"), Open), now + 100);
        QTest::newRow("another purpose") << signedtoken::Make(key, "ftp", subject, now + 100);
    }

    void protectedFileNeedsAValidToken() {
        QFETCH(QString, token);
        TFileLinkFixture f;
        QVERIFY(f.Ok);
        QString url = f.Plain("zj01", Protected);
        // The "none" row asks for the bare address, with no query at all.
        if (!token.isEmpty())
            url += QStringLiteral("?token=") + token;
        const THttpAnswer answer = Http(url);
        QCOMPARE(answer.Status, 403);
        QVERIFY(!answer.Body.contains("the report"));
        // Refusals must not be cached either, or a later request with a good token could be given
        // the old answer.
        QCOMPARE(answer.CacheControl, QByteArray("no-store"));
        // Whatever case the address gives the owner's folder.
        QCOMPARE(Http(f.Plain("ZJ01", Protected)).Status, 403);
    }

    void linksForTheRightPasswordAndTheOwner() {
        TFileLinkFixture f;
        QVERIFY(f.Ok);
        auto customer = f.User(QStringLiteral("kh01"));
        // One character short of the real password, so a matching beginning is not enough. This
        // also counts as the first wrong try for the block at the end of the test.
        const QJsonObject wrong =
            TFileLinkFixture::Link(*customer, f.ReportId, QStringLiteral("s3cre"));
        QVERIFY(!wire::Bool(wrong, QLatin1String("ok")));
        QCOMPARE(wire::Str(wrong, QLatin1String("errorinfo")),
                 QStringLiteral("密码不正确，您无权下载该文件！"));
        QVERIFY(wire::Str(wrong, QLatin1String("url")).isEmpty());

        const QJsonObject right = TFileLinkFixture::Link(*customer, f.ReportId, Secret);
        QVERIFY(wire::Bool(right, QLatin1String("ok")));
        QCOMPARE(wire::Int(right, QLatin1String("fileid")), f.ReportId);
        const QString url = wire::Str(right, QLatin1String("url"));
        QVERIFY2(url.startsWith(f.Plain("zj01", Protected) + "?token="), qPrintable(url));
        const THttpAnswer served = Http(url);
        QCOMPARE(served.Status, 200);
        QCOMPARE(served.Body, QByteArray("the report"));
        QCOMPARE(served.CacheControl, QByteArray("no-store"));
        // The token is made for a few minutes, no longer.
        const qint64 expiry =
            url.section(QLatin1String("?token="), 1).section('.', 0, 0).toLongLong();
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The clock is read after the link was made, so an expiry of creation time plus the
        // lifetime can never lie beyond this upper bound.
        QVERIFY(expiry > now && expiry <= now + TFileShareHandler::LinkLifetimeSec);

        auto owner = f.User(QStringLiteral("zj01"));
        // The owner sends no password and still gets a working link.
        const QJsonObject own = TFileLinkFixture::Link(*owner, f.ReportId, QString());
        QCOMPARE(Http(wire::Str(own, QLatin1String("url"))).Body, QByteArray("the report"));

        // Open files download as before, by their plain address and by a link.
        const THttpAnswer open = Http(f.Plain("zj01", Open));
        QCOMPARE(open.Status, 200);
        QCOMPARE(open.Body, QByteArray("open notes"));
        // Open files carry no cache header, unlike protected ones.
        QVERIFY(open.CacheControl.isEmpty());
        const QJsonObject openLink = TFileLinkFixture::Link(*customer, f.NotesId, QString());
        // For an open file the link is just the plain address, without a token.
        QCOMPARE(wire::Str(openLink, QLatin1String("url")), f.Plain("zj01", Open));

        // Guessing gets slow: after a few wrong passwords even the right one waits.
        for (int i = 1; i < TFileShareHandler::MaxWrongPasswords; ++i)
            TFileLinkFixture::Link(*customer, f.ReportId, QStringLiteral("guess"));
        const QJsonObject blocked = TFileLinkFixture::Link(*customer, f.ReportId, Secret);
        QVERIFY(!wire::Bool(blocked, QLatin1String("ok")));
        QCOMPARE(wire::Str(blocked, QLatin1String("errorinfo")),
                 QStringLiteral("密码错误次数太多，请稍后再试！"));
    }
};

QTEST_GUILESS_MAIN(TestFileLinks)
#include "tst_server_filelinks.moc"
