#pragma once

// The command-line client's requests: one JSON object per line, {"request": NAME, "args": [...]},
// NAME a request method of the application client and args its arguments in order. Two more
// requests print state: "MeInfo" and "Friends".

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>

class TKestAppClient;

namespace cli {

using TEmit = std::function<void(const QJsonObject& Event)>;

// Runs one input line. Output (state, or {"event":"error","message":...}) goes through `Emit`;
// a request that lacks what the server needs (a room message without a room) is refused there.
void ExecuteLine(TKestAppClient& Client, const QByteArray& Line, const TEmit& Emit);

// Every request with its arguments, and the fields of the records (for --help).
QString RequestHelp();

} // namespace cli
