// vornex-cli: a headless chat client for scripts, bots and monitoring.
//   vornex-cli --user ID [--password-env NAME] [--host ADDR] [--port N] [--stay] [--debug]
// stdin: one JSON request per line; stdout: one JSON event per line; traces: stderr.
// Exit code: 0 logged in to the end of stdin, 1 login failed or the link went away, 2 bad options.

#include "link/uKestAppClient.h"
#include "link/uTrace.h"
#include "uCliEventPrinter.h"
#include "uCliSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Compact JSON escapes line breaks inside strings, so the newline added here is the one that ends
// the event and a reader can split on it. The flush matters because stdout is usually fully
// buffered on a pipe, and a script waiting for an answer would not see it yet. Client events and
// the session both write through this function.
void Print(const QJsonObject& Event) {
    const QByteArray line = QJsonDocument(Event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

// Returns the exit code for bad options, so main can report and leave in one statement; stderr
// keeps the text out of the JSON stream.
int Fail(const QString& Message) {
    std::fprintf(stderr, "vornex-cli: %s\n", qPrintable(Message));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Headless chat client: JSON lines in and out.\n\n"
            "It logs in, prints every event as one JSON object a line ({\"event\":NAME, ...}) and "
            "runs the requests read from stdin once the login is answered. At the end of stdin "
            "it waits for the answers to what it sent, then ends. A request that cannot be run "
            "prints {\"event\":\"error\",\"message\":...}. Passwords and tokens are never "
            "printed.\n"
            "Exit code: 0 logged in to the end, 1 the login failed or the server went away, 2 bad "
            "options.\n\n") +
        cli::RequestHelp());
    parser.addHelpOption();
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User ID."),
                                  QStringLiteral("ID"));
    const QCommandLineOption passwordEnv(
        QStringLiteral("password-env"),
        QStringLiteral("Environment variable holding the password (default VX_PASSWORD)."),
        QStringLiteral("NAME"), QStringLiteral("VX_PASSWORD"));
    const QCommandLineOption host(QStringLiteral("host"),
                                  QStringLiteral("Server address (default from VXOption.ini)."),
                                  QStringLiteral("ADDR"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Server port (default from VXOption.ini)."),
                                  QStringLiteral("N"));
    const QCommandLineOption stay(
        QStringLiteral("stay"),
        QStringLiteral("Keep reading requests after a failed login or a lost link (a "
                       "{\"request\":\"Login\"} logs in again)."));
    const QCommandLineOption debug(QStringLiteral("debug"),
                                   QStringLiteral("Trace the server link on stderr."));
    parser.addOptions({user, passwordEnv, host, port, stay, debug});
    parser.process(app);

    if (parser.isSet(debug))
        EnableDebugTraces();
    // An absent option and one given as an empty string both read as empty here, so both are
    // refused.
    if (parser.value(user).isEmpty())
        return Fail(QStringLiteral("--user ID is required"));
    // 0 stands for no port given and is handed on as such. An explicit 0 is therefore refused, as
    // are 65536 and text such as 80x, for which toInt clears ok.
    int portNumber = 0;
    if (parser.isSet(port)) {
        bool ok = false;
        portNumber = parser.value(port).toInt(&ok);
        if (!ok || portNumber < 1 || portNumber > 65535)
            return Fail(QStringLiteral("--port must be a number from 1 to 65535"));
    }
    // Kept in a variable because constData() points into it and is used again below.
    const QByteArray envName = parser.value(passwordEnv).toLocal8Bit();
    // Tests presence only: a variable that is set but empty gives no warning. Either way the run
    // goes on to the login.
    if (!qEnvironmentVariableIsSet(envName.constData()))
        qWarning().noquote() << "vornex-cli: environment variable" << envName
                             << "is not set; logging in with an empty password";

    // Declared before the session, so it is destroyed after it.
    TKestAppClient client;
    if (parser.isSet(host))
        client.SetHostOverride(parser.value(host));
    client.SetPortOverride(portNumber);
    client.MeInfo.UserId = parser.value(user);
    client.MeInfo.UserPwd = qEnvironmentVariable(envName.constData());
    // Handlers go in before Start(), so an event raised while logging in is already printed.
    cli::BindEvents(client, Print);

    TCliSession session(client, Print, parser.isSet(stay));
    session.Start();
    return app.exec();
}
