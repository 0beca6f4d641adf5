#pragma once
// INI files with the rules of Windows profile strings: sections and keys are
// matched without regard to case, the first occurrence wins, a value wrapped
// in one pair of matching quotes loses them, values are cut at 2047
// characters, Booleans are written as 1/0 and read as any non-zero number.
// A file that is valid UTF-8 (a BOM is accepted) is read as UTF-8; any other
// is read in the 8-bit system code page. Lines go back to disk with CR LF in
// the encoding they were read in; lines not changed keep their bytes. Should
// a new value not fit the code page, the whole file is written as UTF-8.
#include <QString>
#include <QStringList>
#include <memory>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);  // reads the file if it exists
    ~TIniFile();                                 // writes pending changes; a failure is traced

    const QString &FileName() const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal (or 0x hex) integer; a value that is not a number gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    QStringList ReadSection(const QString &section) const;  // the keys, in file order
    QStringList Sections() const;

    // Writes go to memory; UpdateFile or the destructor puts them on disk in
    // one go: a temp file beside the final target of any chain of links,
    // renamed over it, so the links stay and a failed write leaves the old
    // file as it was. Reads pick up the file again when someone else changed
    // it and this object holds no unsaved change.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);
    bool UpdateFile();          // writes pending changes and syncs; true when the file on disk is current
    QString LastError() const;  // why the last write failed; empty after a good one

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
