/*
 * Treats an INI file as a list of text lines and looks up or edits single lines in it. Each public
 * call that touches the file loads all of it, finds the section header, then searches for the key
 * only up to the next header. Reads return the value found or the caller's default, while writes
 * change the list and save it whole. Only the file name is kept between calls, so line indexes
 * hold just within the call that found them.
 */
#include "shell/uIniFile.h"

#include "shell/uGbk.h"

#include <QFile>
#include <QSaveFile>
#include <climits>

namespace {

// The file as lines, with where each section's lines start and end, parsed anew for every call so
// that another writer's changes (or another TIniFile on the same file) are always seen.
struct TIniText {
    QStringList Lines;

    static TIniText Load(const QString& fileName) {
        TIniText text;
        QFile file(fileName);
        if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
            return text;
        // A GBK trail byte can equal an ASCII bracket, so the bytes are decoded before anything
        // looks for headers.
        QString all = gbk::Decode(file.readAll());
        all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.Lines = all.split(QLatin1Char('\n'));
        // "a\r\nb\r\n" splits into "a", "b" and an empty tail. Save adds the final line end
        // itself, so keeping the tail would add one blank line per write.
        if (!text.Lines.isEmpty() && text.Lines.last().isEmpty())
            text.Lines.removeLast();
        return text;
    }

    bool Save(const QString& fileName) const {
        if (fileName.isEmpty())
            return false;
        QSaveFile file(fileName);
        // QSaveFile writes a temporary file that replaces the old one on commit, so a failed write
        // leaves the old settings. The fallback writes into the file directly where the folder
        // takes no temporary file.
        file.setDirectWriteFallback(true);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(gbk::Encode(Lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
        return file.commit();
    }

    // "[ Main ]" gives "Main". Ordinary lines and "[]" give an empty string, which callers read as
    // "not a header".
    static QString SectionName(const QString& line) {
        const QString t = line.trimmed();
        if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
            return QString();
        return t.mid(1, t.size() - 2).trimmed();
    }

    // Index of the section header, or -1.
    int FindSection(const QString& section) const {
        for (int i = 0; i < Lines.size(); ++i) {
            const QString name = SectionName(Lines[i]);
            // The empty check matters: without it an empty section name would match the first
            // ordinary line. The first matching header wins, so a later section of the same name
            // is not searched.
            if (!name.isEmpty() && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // One past the last line of the section whose header is at `header`.
    int SectionEnd(int header) const {
        // A header followed directly by another gives header + 1, an empty range.
        int i = header + 1;
        while (i < Lines.size() && SectionName(Lines[i]).isEmpty())
            ++i;
        return i;
    }

    static bool IsComment(const QString& line) {
        const QString t = line.trimmed();
        return t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
    }

    static QString KeyOf(const QString& line) {
        if (IsComment(line))
            return QString();
        // The first "=" divides the line, so "a=b=c" has the key "a" and the value "b=c". A line
        // without "=" has no key.
        const int eq = line.indexOf(QLatin1Char('='));
        return eq < 0 ? QString() : line.left(eq).trimmed();
    }

    // Index of the key's line inside the section, or -1.
    int FindKey(int header, const QString& ident) const {
        const int end = SectionEnd(header);
        for (int i = header + 1; i < end; ++i) {
            const QString key = KeyOf(Lines[i]);
            if (!key.isEmpty() && key.compare(ident.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Expects a line that FindKey returned, which surely holds "=".
    static QString ValueOf(const QString& line) {
        QString v = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
        // One matching pair of quotes is removed after the trimming, so spaces inside them
        // survive. The size check keeps a lone quote character from counting as both ends.
        if (v.size() >= 2 && ((v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) ||
                              (v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))))
            v = v.mid(1, v.size() - 2);
        return v;
    }
};

// Integers as the platform's INI reader takes them: decimal, or hexadecimal with "$" or "0x".
bool ParseInt(QString text, int& value) {
    // `value` is set only on success. "$1F" gives 31, "-0x10" gives -16 and "010" gives 10.
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        text.remove(0, 1);
        base = 16;
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        text.remove(0, 2);
        base = 16;
    }
    // The sign is already taken off, and toLongLong would accept another, so this refuses "--5"
    // and "$-1".
    if (text.isEmpty() || !text.at(0).isLetterOrNumber())
        return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, base);
    // Parsing in 64 bits lets "-2147483648" pass as 2147483648 negated, while a positive
    // 2147483648 fails the range check.
    const qlonglong signedValue = negative ? -v : v;
    if (!ok || signedValue < INT_MIN || signedValue > INT_MAX)
        return false;
    value = int(signedValue);
    return true;
}

} // namespace

TIniFile::TIniFile(const QString& FileName)
    : FFileName(FileName) {}

QString TIniFile::ReadString(const QString& Section, const QString& Ident,
                             const QString& Default) const {
    const TIniText text = TIniText::Load(FFileName);
    const int header = text.FindSection(Section);
    const int line = header < 0 ? -1 : text.FindKey(header, Ident);
    // A key that is present with nothing after "=" gives an empty string, not Default.
    return line < 0 ? Default : TIniText::ValueOf(text.Lines[line]);
}

int TIniFile::ReadInteger(const QString& Section, const QString& Ident, int Default) const {
    int value = Default;
    // The empty fallback makes a missing key fail in ParseInt just as bad text does, so both give
    // Default.
    return ParseInt(ReadString(Section, Ident, QString()), value) ? value : Default;
}

bool TIniFile::ReadBool(const QString& Section, const QString& Ident, bool Default) const {
    // Words such as "true" are not integers and give Default; "2" counts as true.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString& Section, const QString& Ident, const QString& Value) {
    TIniText text = TIniText::Load(FFileName);
    // A line break in a value would turn its rest into lines of their own.
    QString value = Value;
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const int header = text.FindSection(Section);
    if (header < 0) {
        // A blank line sets the new section apart, unless the file is empty or already ends in
        // one.
        if (!text.Lines.isEmpty() && !text.Lines.last().trimmed().isEmpty())
            text.Lines << QString();
        text.Lines << QLatin1Char('[') + Section + QLatin1Char(']')
                   << Ident + QLatin1Char('=') + value;
    } else if (const int line = text.FindKey(header, Ident); line >= 0) {
        // The key keeps the spelling it has in the file, but spaces around "=" are dropped.
        text.Lines[line] = TIniText::KeyOf(text.Lines[line]) + QLatin1Char('=') + value;
    } else {
        // After the section's last non-blank line, so blank separators stay between sections.
        int at = text.SectionEnd(header);
        // With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3, `at` goes from
        // 3 to 2 and the key lands before the blank. Stopping at header + 1 keeps it below its own
        // header.
        while (at > header + 1 && text.Lines[at - 1].trimmed().isEmpty())
            --at;
        text.Lines.insert(at, Ident + QLatin1Char('=') + value);
    }
    text.Save(FFileName);
}

void TIniFile::WriteInteger(const QString& Section, const QString& Ident, int Value) {
    WriteString(Section, Ident, QString::number(Value));
}

void TIniFile::WriteBool(const QString& Section, const QString& Ident, bool Value) {
    WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::SectionExists(const QString& Section) const {
    return TIniText::Load(FFileName).FindSection(Section) >= 0;
}

bool TIniFile::ValueExists(const QString& Section, const QString& Ident) const {
    const TIniText text = TIniText::Load(FFileName);
    const int header = text.FindSection(Section);
    return header >= 0 && text.FindKey(header, Ident) >= 0;
}

QStringList TIniFile::ReadSection(const QString& Section) const {
    const TIniText text = TIniText::Load(FFileName);
    QStringList keys;
    const int header = text.FindSection(Section);
    if (header < 0)
        return keys;
    const int end = text.SectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        // A repeated key is listed each time it occurs, though lookups reach only the first.
        const QString key = TIniText::KeyOf(text.Lines[i]);
        if (!key.isEmpty())
            keys << key;
    }
    return keys;
}

QStringList TIniFile::ReadSections() const {
    QStringList sections;
    // The loop's reference to Lines keeps the whole temporary TIniText alive until the loop ends.
    for (const QString& line : TIniText::Load(FFileName).Lines) {
        const QString name = TIniText::SectionName(line);
        if (!name.isEmpty())
            sections << name;
    }
    return sections;
}

void TIniFile::EraseSection(const QString& Section) {
    TIniText text = TIniText::Load(FFileName);
    const int header = text.FindSection(Section);
    // Leaving here means an unknown section neither rewrites nor creates the file.
    if (header < 0)
        return;
    // Comment and blank lines up to the next header go with the section.
    text.Lines.erase(text.Lines.begin() + header, text.Lines.begin() + text.SectionEnd(header));
    text.Save(FFileName);
}

void TIniFile::DeleteKey(const QString& Section, const QString& Ident) {
    TIniText text = TIniText::Load(FFileName);
    const int header = text.FindSection(Section);
    const int line = header < 0 ? -1 : text.FindKey(header, Ident);
    if (line < 0)
        return;
    // Only the first match goes; a later duplicate in the section then becomes the one that
    // lookups find.
    text.Lines.removeAt(line);
    text.Save(FFileName);
}
