#pragma once

// The per-user options of the main window, kept in the user's option file (user.db): the
// presence-alert and sound switches, the font of outgoing private messages and what closing the
// main window does while the tray icon is shown.

#include "main/uNotifyRules.h"
#include "render/uFont.h"

#include <QString>

struct TMainOptions {
    bool IsOpenMessage = true;   // presence alerts
    bool IsOpenRoomSound = true; // room sounds
    bool IsOpenImSound = true;   // private-message and phone-message sounds
    TFont IMMessageFont = DefaultIMFont();
    TCloseAction CloseAction = TCloseAction::Ask;

    static TFont DefaultIMFont();
    // Missing keys and unreadable files give the defaults.
    void Load(const QString& FileName);
    void Save(const QString& FileName) const;
};
