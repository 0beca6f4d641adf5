#pragma once
// RecentFiles.dat: the contents files opened before, one line per row,
// "date;name;folder" with the date as YYYY-MM-DD and the folder ending with
// "/". A field holding ";" or a double quote is written quoted.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

struct TRecentFile {
    QString Date, Name, Folder;
    bool operator==(const TRecentFile &) const = default;
};

inline constexpr const char *RecentFilesName = "RecentFiles.dat";

// The fields of one line: split at ";", double quotes group text (a doubled
// quote inside is one quote), empty fields dropped.
QStringList SplitRecentLine(const QString &line);
// One row as a line of the file.
QString JoinRecentLine(const TRecentFile &row);
// The rows of the file: lines of exactly three fields; others are skipped. A
// missing file gives none.
std::vector<TRecentFile> LoadRecentFileRows(const QString &path);
// Writes every row in order, replacing the file; false when it cannot be written.
bool SaveRecentFileRows(const QString &path, const std::vector<TRecentFile> &rows);
// The row of path gets today's date; a path not listed is appended.
void AddRecentFileRow(std::vector<TRecentFile> &rows, const QString &path, const QDate &today);
