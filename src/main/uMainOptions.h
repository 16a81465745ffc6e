#pragma once

// The per-user options of the main window, kept in the user's option file (user.db): the
// presence-alert and sound switches and the font of outgoing private messages.

#include "render/uFont.h"

#include <QString>

struct TMainOptions {
    bool IsOpenMessage = true;   // presence alerts
    bool IsOpenRoomSound = true; // room sounds
    bool IsOpenImSound = true;   // private-message and phone-message sounds
    TFont IMMessageFont = DefaultIMFont();

    static TFont DefaultIMFont();
    // Missing keys and unreadable files give the defaults.
    void Load(const QString& FileName);
    void Save(const QString& FileName) const;
};
