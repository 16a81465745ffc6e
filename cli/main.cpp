// vornex-cli: a headless chat client for scripts, bots and monitoring.
//   vornex-cli --user ID [--password-env NAME] [--host ADDR] [--port N]
// stdin: one JSON request per line; stdout: one JSON event per line; traces: stderr.

#include "link/uKestAppClient.h"
#include "uCliEventPrinter.h"
#include "uCliSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <cstdio>

namespace {

void Print(const QJsonObject& Event) {
    const QByteArray line = QJsonDocument(Event).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

int Fail(const QString& Message) {
    std::fprintf(stderr, "vornex-cli: %s\n", qPrintable(Message));
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Headless chat client: JSON lines in and out."));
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
    parser.addOptions({user, passwordEnv, host, port});
    parser.process(app);

    if (parser.value(user).isEmpty())
        return Fail(QStringLiteral("--user ID is required"));
    int portNumber = 0;
    if (parser.isSet(port)) {
        bool ok = false;
        portNumber = parser.value(port).toInt(&ok);
        if (!ok || portNumber < 1 || portNumber > 65535)
            return Fail(QStringLiteral("--port must be a number from 1 to 65535"));
    }
    const QByteArray envName = parser.value(passwordEnv).toLocal8Bit();
    if (!qEnvironmentVariableIsSet(envName.constData()))
        qWarning().noquote() << "vornex-cli: environment variable" << envName
                             << "is not set; logging in with an empty password";

    TKestAppClient client;
    if (parser.isSet(host))
        client.SetHostOverride(parser.value(host));
    client.SetPortOverride(portNumber);
    client.MeInfo.UserId = parser.value(user);
    client.MeInfo.UserPwd = qEnvironmentVariable(envName.constData());
    cli::BindEvents(client, Print);

    TCliSession session(client, Print);
    client.Login();
    session.Start();
    return app.exec();
}
