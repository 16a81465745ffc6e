#pragma once

// ufn_GetTradeGoods for SQLite: ufn_GetTradeGoods(goods, chosen) is the number of codes of the
// comma list `chosen` that the comma list `goods` holds (blanks around codes ignored, letters
// compared without regard to case); 0 when either is null. The same source is built into the
// program, for connections of the QSQLITE driver, and as a loadable extension for SQLite reached
// through ODBC.

struct sqlite3;

// Registers the function on an open connection; false when SQLite refuses it.
bool RegisterGoodsFunction(sqlite3* Db);
