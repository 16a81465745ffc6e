/*
 * Counts the codes two comma lists share and offers that count to SQL as a scalar function. SQLite
 * calls GetTradeGoods for each evaluation; it splits both arguments with Codes and compares the
 * pieces with SameCode. The pieces are views into SQLite's own argument text, so nothing is copied
 * and none may be kept after the call.
 */
#include "backoffice/uSqliteGoods.h"

#ifndef VX_SQLITE_EXTENSION
// Makes sqlite3ext.h leave the sqlite3 calls as direct ones; a loadable extension goes through the
// host's function table instead.
#define SQLITE_CORE 1
#endif
#include <cctype>
#include <sqlite3ext.h>
#include <string_view>
#include <vector>

#ifdef VX_SQLITE_EXTENSION
SQLITE_EXTENSION_INIT1
#endif

namespace {

std::vector<std::string_view> Codes(std::string_view List) {
    std::vector<std::string_view> codes;
    while (!List.empty()) {
        const size_t comma = List.find(',');
        std::string_view code = List.substr(0, comma);
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.front())))
            code.remove_prefix(1);
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
            code.remove_suffix(1);
        // Empty items are dropped, so "a,, b," gives just "a" and "b".
        if (!code.empty())
            codes.push_back(code);
        if (comma == std::string_view::npos)
            break;
        List.remove_prefix(comma + 1);
    }
    return codes;
}

bool SameCode(std::string_view A, std::string_view B) {
    if (A.size() != B.size())
        return false;
    for (size_t i = 0; i < A.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(A[i])) !=
            std::tolower(static_cast<unsigned char>(B[i])))
            return false;
    return true;
}

std::string_view Text(sqlite3_value* Value) {
    // The text is fetched before its byte count, because fetching may convert the value; SQL null
    // gives an empty view and so no codes.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(Value));
    return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(Value)))
                : std::string_view();
}

void GetTradeGoods(sqlite3_context* Context, int, sqlite3_value** Args) {
    const std::vector<std::string_view> goods = Codes(Text(Args[0]));
    int shared = 0;
    for (const std::string_view chosen : Codes(Text(Args[1])))
        for (const std::string_view code : goods)
            if (SameCode(chosen, code)) {
                ++shared;
                // Stops at the first match, so repeats in the goods list do not add up, while
                // repeats in the chosen list do: goods "a,B" with chosen "b,b,c" gives 2.
                break;
            }
    sqlite3_result_int(Context, shared);
}

} // namespace

bool RegisterGoodsFunction(sqlite3* Db) {
    return sqlite3_create_function(Db, "ufn_GetTradeGoods", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   GetTradeGoods, nullptr, nullptr) == SQLITE_OK;
}

#ifdef VX_SQLITE_EXTENSION
extern "C" int sqlite3_extension_init(sqlite3* Db, char**, const sqlite3_api_routines* Api) {
    // Has to come before any other sqlite3 call, since it stores the function table those calls go
    // through.
    SQLITE_EXTENSION_INIT2(Api);
    return RegisterGoodsFunction(Db) ? SQLITE_OK : SQLITE_ERROR;
}
#endif
