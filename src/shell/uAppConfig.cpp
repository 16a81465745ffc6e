/*
 * Reads addresses, ports and helper programs from one section of an ini file, with a default for
 * each. Load takes WebSite first because the page addresses default to paths below it. The default
 * of WebSite contains ServerHost, which must therefore be set before an object is constructed; an
 * existing object keeps its WebSite, while RegisterAddress uses the ServerHost of the moment.
 */
#include "shell/uAppConfig.h"

#include "shell/uIniFile.h"
#include "shell/uPathInfo.h"

#include <QDir>
#include <QUrl>

QString ServerHost;
QString ClientVersion;

namespace {

const QString Section = QStringLiteral("Site");

// Only absolute web addresses are taken from the file; anything else falls back.
QString ReadAddress(const TIniFile& Ini, const char* Key, const QString& Default) {
    const QString value = Ini.ReadString(Section, QString::fromLatin1(Key), QString()).trimmed();
    const QUrl url(value, QUrl::StrictMode);
    // A host name without a scheme is refused, and so is a file or ftp address. QUrl gives the
    // scheme in lower case, so one written in capitals passes.
    if (value.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return Default;
    return value;
}

int ReadPort(const TIniFile& Ini, const char* Key, int Default) {
    const int port = Ini.ReadInteger(Section, QString::fromLatin1(Key), Default);
    // 65535 is the highest port accepted; 0, negative numbers and 65536 give the default.
    return port > 0 && port < 65536 ? port : Default;
}

QString ReadPath(const TIniFile& Ini, const char* Key, const QString& Default) {
    const QString value = Ini.ReadString(Section, QString::fromLatin1(Key), QString()).trimmed();
    // HostAddress appends the path directly, so without the leading slash it would run into the
    // host name or the port digits.
    return value.startsWith(QLatin1Char('/')) ? value : Default;
}

QString ReadProgram(const TIniFile& Ini, const char* Key, const QString& Default) {
    const QString value = Ini.ReadString(Section, QString::fromLatin1(Key), QString()).trimmed();
    return TAppConfig::ProgramPath(value.isEmpty() ? Default : value);
}

} // namespace

TAppConfig::TAppConfig() {
    Load(PathInfo().ConfigFile());
}

TAppConfig::TAppConfig(const QString& ConfigFile) {
    Load(ConfigFile);
}

void TAppConfig::Load(const QString& ConfigFile) {
    const TIniFile ini(ConfigFile);
    WebSite = ReadAddress(ini, "WebSite", HostAddress(80, QString()));
    // The page defaults below add their own slash. The loop removes several trailing slashes, not
    // just one.
    while (WebSite.endsWith(QLatin1Char('/')))
        WebSite.chop(1);
    HomePage = ReadAddress(ini, "HomePage", WebSite + QLatin1Char('/'));
    KnowledgePage =
        ReadAddress(ini, "KnowledgePage", WebSite + QStringLiteral("/vornex/knowledge.htm"));
    CalcPage = ReadAddress(ini, "CalcPage", WebSite + QStringLiteral("/vornex/calc.htm"));
    ExpertSitePort = ReadPort(ini, "ExpertSitePort", 81);
    InfoSitePort = ReadPort(ini, "InfoSitePort", 82);
    RegisterPath = ReadPath(ini, "RegisterPath", QStringLiteral("/Reg.aspx"));
    Updater = ReadProgram(ini, "Updater", QStringLiteral("Update.exe"));
    Calculator = ReadProgram(ini, "Calculator", QStringLiteral("calc.exe"));
    MicroPhone = ReadProgram(ini, "MicroPhone", QStringLiteral("MicroPhone.exe"));
}

QString TAppConfig::HostAddress(int Port, const QString& Path) {
    QString address = QStringLiteral("http://") + ServerHost;
    if (Port != 80)
        address += QLatin1Char(':') + QString::number(Port);
    return address + Path;
}

QString TAppConfig::ProgramPath(const QString& Program) {
    // Only the path is formed here; whether the program exists is not checked.
    if (QDir::isAbsolutePath(Program))
        return Program;
    return QDir(PathInfo().BinPath()).absoluteFilePath(Program);
}
