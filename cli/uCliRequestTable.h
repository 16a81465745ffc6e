#pragma once

// The command-line client's requests: one JSON object per line, {"request": NAME, "args": [...]},
// NAME a request method of the application client and args its arguments in order. Two more
// requests print state: "MeInfo" and "Friends".

#include <QByteArray>
#include <QJsonObject>
#include <functional>

class TKestAppClient;

namespace cli {

using TEmit = std::function<void(const QJsonObject& Event)>;

// Runs one input line. Output (state, or {"event":"error","message":...}) goes through `Emit`.
void ExecuteLine(TKestAppClient& Client, const QByteArray& Line, const TEmit& Emit);

} // namespace cli
