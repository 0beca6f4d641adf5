#pragma once
// Pieces of the 4.3 loader (TModule43::LoadContents43 and the routines it
// calls) that the module, its tests and its fuzz target share.
//
// Hostile input: record files are bare arrays of fixed-size records (a
// partial last record is ignored, files over the stream limit are refused);
// values are kept as stored and checked where they are used as indices.
// Names from the files (note names, picture names, note-list lines) pass a
// plain-name check before they become paths; others count as missing. Text
// members are capped in size, play-range counts in number.
#include <QString>
#include <QStringList>

#include "player/modules/types43.h"

namespace player {

// Largest text member read (bigger ones are refused), and most play ranges.
constexpr qint64 kMaxTextMember = qint64(16) << 20;
constexpr int kMaxPlayRanges = 100000;

// Lines of a text member (UTF-8 with a BOM, else the system code page; CR LF
// or LF). False when the file is missing, unreadable or too big.
bool LoadTextLines43(const QString &path, QStringList &lines);
// The six record files of touches 0..3 of workDir into touches (a missing
// file is an empty list).
void ReadTouchFiles43(const QString &workDir, TTouches43 &touches);
// PlayRange.dat of workDir: the ranges in file order and their total length.
void ReadPlayRanges43(const QString &workDir, std::vector<TPlayRange> &ranges, double &total);
// The note name of an event (system code page).
QString NoteNameOf43(const TEventMaster &EM);

}  // namespace player
