#pragma once

// INI settings files (VXOption.ini, user.db): GBK text, section and key names compared without
// regard to case. Every write rewrites the file keeping other sections, keys, comment lines and
// their order untouched. Booleans are written 1/0 and read as an integer that is not 0; integers
// are written in decimal. A missing, unreadable or garbage file gives the defaults; a file that
// cannot be written loses the write silently, as the platform's INI writer does.

#include <QString>
#include <QStringList>

class TIniFile {
public:
    explicit TIniFile(const QString& FileName);

    QString FileName() const { return FFileName; }

    QString ReadString(const QString& Section, const QString& Ident, const QString& Default) const;
    int ReadInteger(const QString& Section, const QString& Ident, int Default) const;
    bool ReadBool(const QString& Section, const QString& Ident, bool Default) const;

    void WriteString(const QString& Section, const QString& Ident, const QString& Value);
    void WriteInteger(const QString& Section, const QString& Ident, int Value);
    void WriteBool(const QString& Section, const QString& Ident, bool Value);

    bool SectionExists(const QString& Section) const;
    bool ValueExists(const QString& Section, const QString& Ident) const;
    QStringList ReadSection(const QString& Section) const; // key names in file order
    QStringList ReadSections() const;
    void EraseSection(const QString& Section);
    void DeleteKey(const QString& Section, const QString& Ident);

private:
    QString FFileName;
};
