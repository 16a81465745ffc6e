#pragma once

// Program-wide values of the shell and the addresses and external programs the desktop program
// uses. Addresses and programs come from VXOption.ini section [Site]; a missing or unusable value
// gives its default. Programs given without a folder are looked up in the bin folder.

#include <QString>

// Set by the login dialog from [Server] Host: host part of every web address the program builds.
extern QString ServerHost;
// Set by ShowLoginForm.
extern QString ClientVersion;

inline constexpr const char* ApplicationTitle = "Vornex Tessary";
// Program name text put before captions (with its trailing blank).
inline constexpr const char* ProgramNameText = "VornexTrade ";

class TAppConfig {
public:
    // Reads the main settings file of the shared TPathInfo; (W) addresses default to the
    // ServerHost web server.
    TAppConfig();
    explicit TAppConfig(const QString& ConfigFile);

    // The firm's web site (W) without a trailing slash, e.g. "http://127.0.0.1".
    QString WebSite;
    QString HomePage;        // opened by the login dialog's banner
    QString KnowledgePage;   // investment basics
    QString CalcPage;        // futures calculator
    int ExpertSitePort = 81; // (H) expert pages, sign-in, registration
    int InfoSitePort = 82;   // (H) information pages and navigation sign-in
    QString RegisterPath;    // on ExpertSitePort
    QString Updater;         // absolute path of the updater program
    QString Calculator;      // absolute path of the calculator ("计算器")
    QString MicroPhone;      // absolute path of the headset test ("耳麦测试")

    // "http://" + ServerHost, then ":" + Port unless it is 80, then Path (which starts with "/").
    static QString HostAddress(int Port, const QString& Path);
    QString RegisterAddress() const { return HostAddress(ExpertSitePort, RegisterPath); }
    // A program file name or path from the settings: relative names are taken from the bin folder.
    static QString ProgramPath(const QString& Program);

private:
    void Load(const QString& ConfigFile);
};
