#pragma once

// The microblog stand-in (scripts/microblog-standin.py) for end-to-end tests, with the firm's
// keys it shares with the chat server under test. Needs VX_SOURCE_DIR.

#include "support/ListeningProcess.h"

namespace standin {
const QString AppKey = QStringLiteral("demo-app");
const QString AppSecret = QStringLiteral("app secret&1");
const QString OfficialToken = QStringLiteral("official-token");
const QString OfficialSecret = QStringLiteral("official/secret");
} // namespace standin

// `Options`: the stand-in's own ("--delay", "5").
inline bool StartMicroblogStandin(TListeningProcess& Service, const QStringList& Options = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MICROBLOG_APP_KEY"), standin::AppKey);
    env.insert(QStringLiteral("MICROBLOG_APP_SECRET"), standin::AppSecret);
    env.insert(QStringLiteral("MICROBLOG_OFFICIAL_TOKEN"), standin::OfficialToken);
    env.insert(QStringLiteral("MICROBLOG_OFFICIAL_SECRET"), standin::OfficialSecret);
    return Service.Start(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(VX_SOURCE_DIR "/scripts/microblog-standin.py")} + Options, env);
}

// The chat server's settings that point it at the stand-in.
inline QString MicroblogIni(TListeningProcess& Service) {
    return QStringLiteral("[Microblog]\r\nApi=http://%1/\r\n[Service]\r\nSystemAppKey=%2\r\n"
                          "SystemAppSecret=%3\r\nSystemOauthToken=%4\r\nSystemOauthTokenSecret=%5"
                          "\r\n")
        .arg(Service.Address(), standin::AppKey, standin::AppSecret, standin::OfficialToken,
             standin::OfficialSecret);
}
