#pragma once

// The demo department, accounts, relations and rooms, added where missing. Every account and
// the protected room take `password`; none is built in.

#include <QString>

class TServerDatabase;

bool SeedDemo(TServerDatabase& db, const QString& password, int iterations, QString* error);
