#pragma once
// INI files with the rules of Windows profile strings: sections and keys are
// matched without regard to case, the first occurrence wins, a value wrapped
// in one pair of matching quotes loses them, values are cut at 2047
// characters, Booleans are written as 1/0 and read as any non-zero number.
// Files are read as UTF-8 (a BOM is accepted) and written as UTF-8 with CR LF.
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);  // reads the file if it exists
    ~TIniFile();

    const QString &FileName() const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal (or 0x hex) integer; a value that is not a number gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    QStringList ReadSection(const QString &section) const;  // the keys, in file order
    QStringList Sections() const;

    // Writes go to memory and to disk at once (temp file + rename), as the
    // system's profile functions do; a file that cannot be written is left as it was.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    bool UpdateFile();  // flushes; true when the file on disk is current

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
