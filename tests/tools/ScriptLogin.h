#pragma once

// Connects a client to a script server and takes its login request off the server, so the test
// can play the server from the first packet on.

#include "ScriptServer.h"
#include "link/uKestAppClient.h"

#include <QtTest>

inline void AttachToScriptServer(TKestAppClient& Client, TScriptServer& Server,
                                 const QString& UserId) {
    Client.SetHostOverride(QStringLiteral("127.0.0.1"));
    Client.SetPortOverride(Server.Port());
    Client.MeInfo.UserId = UserId;
    Client.MeInfo.UserPwd = QStringLiteral("pw");
    Client.Login();
    QVERIFY(Server.WaitForClient());
    TScriptServer::TPacket login;
    QVERIFY(Server.Next(login));
}
