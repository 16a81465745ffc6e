/*
 * Stores the options as key/value pairs in two sections of an INI file, one for the switches and
 * the close action, the other for the private-message font. Load and Save spell out the same keys
 * separately, so a key renamed in one must be renamed in the other or its value no longer survives
 * a restart. DefaultIMFont supplies both the struct's initial font and the fallbacks that Load
 * uses.
 */
#include "main/uMainOptions.h"

#include "shell/uIniFile.h"

namespace {
const QString PublicSection = QStringLiteral("Public");
// Read under either spelling; section names compare without regard to case.
const QString FontSection = QStringLiteral("ImFont");
} // namespace

TFont TMainOptions::DefaultIMFont() {
    TFont font;
    font.Name = QStringLiteral("宋体");
    font.Size = 12;
    font.Color = 8388736;
    return font;
}

void TMainOptions::Load(const QString& FileName) {
    const TIniFile ini(FileName);
    IsOpenMessage = ini.ReadBool(PublicSection, QStringLiteral("IsOpenMessage"), true);
    IsOpenRoomSound = ini.ReadBool(PublicSection, QStringLiteral("IsOpenRoomSound"), true);
    IsOpenImSound = ini.ReadBool(PublicSection, QStringLiteral("IsOpenImSound"), true);
    // Checked before the cast because an enum class can hold any number of its underlying type. 1
    // gives ToTray and 2 gives Quit; 0, a missing key or a stray 7 gives Ask.
    const int close = ini.ReadInteger(PublicSection, QStringLiteral("CloseAction"), 0);
    CloseAction = close == int(TCloseAction::ToTray) || close == int(TCloseAction::Quit)
                      ? TCloseAction(close)
                      : TCloseAction::Ask;
    const TFont d = DefaultIMFont();
    IMMessageFont.Name = ini.ReadString(FontSection, QStringLiteral("Name"), d.Name);
    IMMessageFont.Size = ini.ReadInteger(FontSection, QStringLiteral("Size"), d.Size);
    IMMessageFont.Color = ini.ReadInteger(FontSection, QStringLiteral("Color"), d.Color);
    IMMessageFont.Bold = ini.ReadBool(FontSection, QStringLiteral("Bold"), false);
    IMMessageFont.Italic = ini.ReadBool(FontSection, QStringLiteral("Italic"), false);
    IMMessageFont.Underline = ini.ReadBool(FontSection, QStringLiteral("Underline"), false);
}

void TMainOptions::Save(const QString& FileName) const {
    // Without a file name nothing is written and the options live only in memory.
    if (FileName.isEmpty())
        return;
    TIniFile ini(FileName);
    ini.WriteBool(PublicSection, QStringLiteral("IsOpenMessage"), IsOpenMessage);
    ini.WriteBool(PublicSection, QStringLiteral("IsOpenRoomSound"), IsOpenRoomSound);
    ini.WriteBool(PublicSection, QStringLiteral("IsOpenImSound"), IsOpenImSound);
    // The number goes into the file, so renumbering TCloseAction would change the meaning of files
    // already saved.
    ini.WriteInteger(PublicSection, QStringLiteral("CloseAction"), int(CloseAction));
    ini.WriteString(FontSection, QStringLiteral("Name"), IMMessageFont.Name);
    ini.WriteInteger(FontSection, QStringLiteral("Size"), IMMessageFont.Size);
    ini.WriteInteger(FontSection, QStringLiteral("Color"), IMMessageFont.Color);
    ini.WriteBool(FontSection, QStringLiteral("Bold"), IMMessageFont.Bold);
    ini.WriteBool(FontSection, QStringLiteral("Italic"), IMMessageFont.Italic);
    ini.WriteBool(FontSection, QStringLiteral("Underline"), IMMessageFont.Underline);
}
