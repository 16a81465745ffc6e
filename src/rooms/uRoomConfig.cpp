/*
 * Loads and saves a room's send key and three fonts in an ini file, one section per room id. Both
 * directions walk the FontKeys table and build their key names with Key, so they cannot drift
 * apart.
 */
#include "rooms/uRoomConfig.h"

#include "shell/uIniFile.h"

namespace {

constexpr int Purple = 0x800080; // RGB(128,0,128) as a colour value 0x00BBGGRR

TFont MakeFont(int Size, int Color, bool Bold) {
    TFont font;
    font.Name = QStringLiteral("宋体");
    font.Size = Size;
    font.Color = Color;
    font.Bold = Bold;
    return font;
}

// Ties a key prefix to a font member and to the function giving its default. The member pointer
// lets one loop serve all three fonts.
struct TFontKeys {
    const char* Prefix;
    TFont TRoomConfig::*Font;
    TFont (*Default)();
};

// A further font needs only a row here to be both loaded and saved. The prefixes are part of the
// stored key names, so changing one loses the settings already saved.
const TFontKeys FontKeys[] = {
    {"Mes", &TRoomConfig::MesFont, &TRoomConfig::DefaultMesFont},
    {"Cmd", &TRoomConfig::CmdFont, &TRoomConfig::DefaultCmdFont},
    {"Notice", &TRoomConfig::NoticeFont, &TRoomConfig::DefaultNoticeFont},
};

// "Mes" and "Size" give "MesFontSize".
QString Key(const TFontKeys& Keys, const char* Name) {
    return QString::fromLatin1(Keys.Prefix) + QStringLiteral("Font") + QString::fromLatin1(Name);
}

const QString SendKeyIsEnterKey = QStringLiteral("SendKeyIsEnter");

} // namespace

TFont TRoomConfig::DefaultMesFont() {
    return MakeFont(12, Purple, false);
}

TFont TRoomConfig::DefaultCmdFont() {
    return MakeFont(11, 0, true);
}

TFont TRoomConfig::DefaultNoticeFont() {
    return MakeFont(12, Purple, false);
}

void TRoomConfig::Load(const QString& ConfigFile, int RoomID) {
    const TIniFile ini(ConfigFile);
    const QString section = QString::number(RoomID);
    SendKeyIsEnter = ini.ReadBool(section, SendKeyIsEnterKey, false);
    for (const TFontKeys& keys : FontKeys) {
        TFont& font = this->*keys.Font;
        // The default comes from the table and not from the font's current value, so a missing
        // name, size or colour key resets that value.
        const TFont d = keys.Default();
        font.Name = ini.ReadString(section, Key(keys, "Name"), d.Name);
        font.Size = ini.ReadInteger(section, Key(keys, "Size"), d.Size);
        font.Color = ini.ReadInteger(section, Key(keys, "Color"), d.Color);
        // Reads the file only when the style is still off. Loading a second room into the same
        // object therefore keeps the styles gained from the first.
        font.Bold = font.Bold || ini.ReadBool(section, Key(keys, "Bold"), d.Bold);
        font.Italic = font.Italic || ini.ReadBool(section, Key(keys, "Italic"), d.Italic);
        font.Underline =
            font.Underline || ini.ReadBool(section, Key(keys, "Underline"), d.Underline);
    }
}

void TRoomConfig::Save(const QString& ConfigFile, int RoomID) const {
    // Without a settings file nothing is written.
    if (ConfigFile.isEmpty())
        return;
    TIniFile ini(ConfigFile);
    const QString section = QString::number(RoomID);
    ini.WriteBool(section, SendKeyIsEnterKey, SendKeyIsEnter);
    for (const TFontKeys& keys : FontKeys) {
        const TFont& font = this->*keys.Font;
        ini.WriteString(section, Key(keys, "Name"), font.Name);
        ini.WriteInteger(section, Key(keys, "Size"), font.Size);
        ini.WriteInteger(section, Key(keys, "Color"), font.Color);
        ini.WriteBool(section, Key(keys, "Bold"), font.Bold);
        ini.WriteBool(section, Key(keys, "Italic"), font.Italic);
        ini.WriteBool(section, Key(keys, "Underline"), font.Underline);
    }
}
