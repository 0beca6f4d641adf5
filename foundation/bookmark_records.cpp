/*
 * Converts bookmarks between their stored records and the form held in memory, and moves whole
 * lists of them to and from a file. Loading walks a TBookmarkStorage record by record and turns
 * each into a TBookmark; saving goes the other way through ToRecord. ParseViewTime stands apart:
 * text it cannot take whole gives 0.
 */
#include "foundation/bookmark_records.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/codepage.h"

namespace {

constexpr int TextCap = 255;

}  // namespace

TBookmark::TBookmark(const QString &name, double mediaPos, const QString &mediaPosStr, const QString &noteName)
    : Name(name.left(TextCap)),
      MediaPos(mediaPos),
      MediaPosStr(mediaPosStr.left(TextCap)),
      NoteName(noteName.left(TextCap))
{}

TBookmark ToBookmark(const TVCNBookmark &r)
{
    using scrivo::cp::FromAnsi;
    return TBookmark(FromAnsi(r.Name), r.MediaPos, FromAnsi(r.MediaPosStr), FromAnsi(r.NoteName));
}

TVCNBookmark ToRecord(const TBookmark &b)
{
    using scrivo::cp::ToAnsi;
    TVCNBookmark r;
    // The fields are public and may have grown since the constructor cut them, so the cut is made
    // again.
    r.Name = ToAnsi(b.Name.left(TextCap));
    r.MediaPos = b.MediaPos;
    r.MediaPosStr = ToAnsi(b.MediaPosStr.left(TextCap));
    r.NoteName = ToAnsi(b.NoteName.left(TextCap));
    return r;
}

bool LoadBookmarkFile(const std::string &fileName, std::vector<TBookmark> &out)
{
    TBookmarkStorage s;
    if (!s.LoadRecFromFile(fileName))
        return false;
    s.GoFirst();
    const int n = s.RecCount();
    for (int i = 0; i < n; ++i) {
        // BookmarkInfo refers to the storage's held record, so it is converted before GoNext steps
        // on. Bookmarks are appended; what out held before stays.
        out.push_back(ToBookmark(s.BookmarkInfo));
        s.GoNext();
    }
    return true;
}

bool SaveBookmarkFile(const std::string &fileName, const std::vector<TBookmark> &list)
{
    TBookmarkStorage s;
    for (const TBookmark &b : list)
        s.SaveRec(ToRecord(b));
    return s.SaveRecToFile(fileName);
}

double ParseViewTime(const std::string &text)
{
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return 0;
    // " 754,32 " has its first character at 1 and its last at 6, so 6 characters remain.
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    if (line.size() > 64)
        return 0;
    // Either mark separates the decimals; nothing but digits, one mark, a
    // sign and an exponent ("inf" and "nan" are no numbers here).
    for (char &c : line) {
        if (c == ',')
            c = '.';
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e'
                   || c == 'E'))
            return 0;
    }
    const char *b = line.data();
    const char *e = b + line.size();
    // from_chars takes a leading minus but no plus.
    if (*b == '+')
        ++b;
    double v = 0;
    const auto r = std::from_chars(b, e, v, std::chars_format::general);
    // A stop short of e means leftover text: "1.2.3" ends at the second mark and gives 0.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
        return 0;
    return v;
}
