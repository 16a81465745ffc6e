#pragma once

// A room's display settings of one user, kept in the user's settings file (user.db) in a section
// named by the room id: the send key and the fonts of the message, instruction and notice memos.

#include "render/uFont.h"

#include <QString>

class TRoomConfig {
public:
    bool SendKeyIsEnter = false;
    // The memos' design fonts; the instruction memo is designed bold.
    TFont MesFont = DefaultMesFont();
    TFont CmdFont = DefaultCmdFont();
    TFont NoticeFont = DefaultNoticeFont();

    static TFont DefaultMesFont();
    static TFont DefaultCmdFont();
    static TFont DefaultNoticeFont();

    // Name, size and colour come from the file (missing keys give the defaults). Styles are only
    // added to those the fonts hold when Load is called, never removed: a font saved not bold
    // stays bold when its memo was bold before.
    void Load(const QString& ConfigFile, int RoomID);
    void Save(const QString& ConfigFile, int RoomID) const;
};
