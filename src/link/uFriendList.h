#pragma once

// The contact list text of the login: its records, as the friend tree and the command-line
// client read them.

#include <QString>
#include <memory>
#include <vector>

class TMeInfo;

// Records of the "userlist" array of a contact list text, the user's own entry left out. Text
// that is not such an object gives no records; entries that are not objects or have no id are
// skipped, and of a repeated id (in any case) the first entry is kept.
std::vector<std::unique_ptr<TMeInfo>> ParseFriendList(const QString& Text, const QString& OwnId);
