#pragma once

// Binds every event of the application client to one JSON object: "event" is the event's name,
// every further argument appears under its name, records as objects of their fields.

#include "uCliRequestTable.h"

class TKestAppClient;

namespace cli {

void BindEvents(TKestAppClient& Client, const TEmit& Emit);

} // namespace cli
