#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/file_replace.h"
#include "platform/handles.h"
#include "platform/trace.h"

#include <QByteArray>
#include <QFile>
#include <QHash>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxValueChars = 2047;
constexpr char kBom[] = "\xEF\xBB\xBF";

// Identity of the file on disk, to notice writes by someone else.
struct DiskStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long sec = 0;
    long nsec = 0;
    bool operator==(const DiskStamp &) const = default;
};

DiskStamp StampOf(const QString &fileName)
{
    DiskStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.sec = st.st_mtim.tv_sec;
        s.nsec = st.st_mtim.tv_nsec;
    }
    return s;
}

enum class LineKind { Other, Section, Key };

// A line read from disk is decoded and parsed only when its section is
// first looked up (headers at once), so a big section nobody reads costs little.
struct Line {
    QString raw;         // the text, once decoded
    QString name;        // section name or key, trimmed
    QString folded;      // name, case-folded
    qsizetype off = -1;  // its bytes in the data read, without CR LF; -1: new or changed
    int len = 0;
    LineKind kind = LineKind::Other;
    bool decoded = false;
    bool parsed = false;
};

QString Fold(const QString &s) { return s.toCaseFolded(); }

// Line breaks in a name or value would start new lines in the file.
QString OneLine(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c == u'\r' || c == u'\n')
            c = u' ';
    return r;
}

void Parse(Line &l)
{
    l.parsed = true;
    const QString t = l.raw.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return;
    if (t.startsWith(u'[')) {
        int close = t.indexOf(u']');
        l.kind = LineKind::Section;
        l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        l.folded = Fold(l.name);
        return;
    }
    const int eq = t.indexOf(u'=');
    if (eq < 0)
        return;
    l.name = t.left(eq).trimmed();
    if (l.name.isEmpty())
        return;
    l.kind = LineKind::Key;
    l.folded = Fold(l.name);
}

// The value text of a key line, after '=', trimmed.
QString ValueOf(const Line &l)
{
    const QString t = l.raw.trimmed();
    return t.mid(t.indexOf(u'=') + 1).trimmed();
}

Line ParseLine(const QString &raw)
{
    Line l;
    l.raw = raw;
    l.decoded = true;
    Parse(l);
    return l;
}

// Whether a line may be a section header: its first byte that is not an
// ASCII blank is '[', or a non-ASCII byte that may be a Unicode blank.
bool MayBeHeader(const char *p, int len)
{
    for (int i = 0; i < len; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c != ' ' && (c < '\t' || c > '\r'))
            return c == '[' || c >= 0x80;
    }
    return false;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsUtf8(const QByteArray &data)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data.constData());
    const auto *end = p + data.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const int n = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : 1;
        if (*p < 0xC2 || *p > 0xF4 || end - p <= n)
            return false;
        unsigned cp = *p & (0x3F >> n);
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if ((n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += n + 1;
    }
    return true;
}

QString CookValue(const QString &v)
{
    QString r = v;
    if (r.size() >= 2) {
        const QChar q = r.front();
        if ((q == u'"' || q == u'\'') && r.back() == q)
            r = r.mid(1, r.size() - 2);
    }
    if (r.size() > kMaxValueChars)
        r.truncate(kMaxValueChars);
    return r;
}

// Decimal, or hexadecimal after "0x" or "$"; an optional sign. Hex values
// use the full 32 bits, as the system's conversion does.
bool ParseInt(const QString &s, int &out)
{
    if (s.isEmpty())
        return false;
    int i = 0;
    bool neg = false;
    if (s[0] == u'+' || s[0] == u'-') {
        neg = s[0] == u'-';
        i = 1;
    }
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + d;
        if (v > 0xFFFFFFFFull)
            return false;
    }
    if (hex) {
        int r = static_cast<int>(static_cast<unsigned int>(v));
        out = neg ? static_cast<int>(0u - static_cast<unsigned int>(r)) : r;
        return true;
    }
    if (neg) {
        if (v > static_cast<unsigned long long>(INT_MAX) + 1)
            return false;
        out = static_cast<int>(-static_cast<long long>(v));
    } else {
        if (v > static_cast<unsigned long long>(INT_MAX))
            return false;
        out = static_cast<int>(v);
    }
    return true;
}

// A section header and the lines up to the next one. The block before the
// first header has no header; keys there belong to no section.
struct Block {
    std::vector<Line> lines;
    bool hasHeader = false;
    bool indexed = false;      // lines parsed, keys and order current
    QHash<QString, int> keys;  // folded key -> line of its first occurrence
    QStringList order;         // keys in file order, first spelling

    void Reindex()  // every line parsed
    {
        keys.clear();
        order.clear();
        indexed = true;
        if (!hasHeader)
            return;
        for (int i = 1; i < static_cast<int>(lines.size()); ++i)
            AddKey(i);
    }
    void AddKey(int i)
    {
        const Line &l = lines[i];
        if (l.kind == LineKind::Key && !keys.contains(l.folded)) {
            keys.insert(l.folded, i);
            order << l.name;
        }
    }
};

}  // namespace

struct TIniFile::Impl {
    QString fileName;
    std::vector<Block> blocks;
    QHash<QString, int> sections;  // folded name -> block of its first occurrence
    QStringList sectionOrder;      // first spelling of each
    bool bom = false;
    bool ansi = false;   // read in the 8-bit code page
    bool dirty = false;  // memory holds changes the disk does not
    QByteArray source;   // the data read, without a BOM
    DiskStamp stamp;
    QString error;

    void Load()
    {
        blocks.clear();
        bom = false;
        stamp = StampOf(fileName);
        source.clear();
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly))
            source = f.readAll();
        if (source.startsWith(kBom)) {
            bom = true;
            source.remove(0, 3);
        }
        ansi = !IsUtf8(source);
        MakeBlocks();
        IndexSections();
    }

    void Decode(Line &l) const
    {
        if (l.decoded)
            return;
        const char *p = source.constData() + l.off;
        l.raw = ansi ? scrivo::cp::FromAnsi(std::string_view(p, static_cast<size_t>(l.len)))
                     : QString::fromUtf8(p, l.len);
        l.decoded = true;
    }

    void ParseIn(Block &b) const
    {
        for (Line &l : b.lines) {
            if (!l.parsed) {
                Decode(l);
                Parse(l);
            }
        }
        b.Reindex();
    }

    // Splits the data read into lines and the lines into blocks; only lines
    // that may be headers are decoded now.
    void MakeBlocks()
    {
        std::vector<Line> lines;
        lines.reserve(static_cast<size_t>(source.count('\n')) + 1);
        for (qsizetype b = 0; b < source.size();) {
            qsizetype end = source.indexOf('\n', b);
            end = end < 0 ? source.size() : end;
            Line l;
            l.off = b;
            l.len = static_cast<int>(std::min<qsizetype>(end - b - (end > b && source.at(end - 1) == '\r'), INT_MAX));
            if (MayBeHeader(source.constData() + b, l.len)) {
                Decode(l);
                Parse(l);
                if (l.kind != LineKind::Section) {
                    l.kind = LineKind::Other;
                    l.parsed = false;
                }
            }
            lines.push_back(std::move(l));
            b = end + 1;
        }
        for (size_t i = 0, j; i < lines.size(); i = j) {
            for (j = i + 1; j < lines.size() && lines[j].kind != LineKind::Section;)
                ++j;
            Block &blk = blocks.emplace_back();
            blk.hasHeader = lines[i].kind == LineKind::Section;
            blk.lines.reserve(j - i);
            std::move(lines.begin() + static_cast<ptrdiff_t>(i), lines.begin() + static_cast<ptrdiff_t>(j),
                      std::back_inserter(blk.lines));
        }
    }

    void Append(Line &&l)
    {
        if (l.kind == LineKind::Section || blocks.empty()) {
            blocks.emplace_back();
            blocks.back().hasHeader = l.kind == LineKind::Section;
        }
        blocks.back().lines.push_back(std::move(l));
    }

    void IndexSections()
    {
        sections.clear();
        sectionOrder.clear();
        for (int i = 0; i < static_cast<int>(blocks.size()); ++i) {
            const Block &b = blocks[i];
            if (b.hasHeader && !sections.contains(b.lines.front().folded)) {
                sections.insert(b.lines.front().folded, i);
                sectionOrder << b.lines.front().name;
            }
        }
    }

    // Splits the lines into blocks afresh, after a line changed its kind.
    void Rebuild()
    {
        std::vector<Block> old = std::move(blocks);
        blocks.clear();
        for (Block &b : old)
            for (Line &l : b.lines)
                Append(std::move(l));
        IndexSections();
    }

    // Picks up changes made to the file by others, unless ours are not yet on disk.
    void Refresh()
    {
        if (!dirty && !(StampOf(fileName) == stamp))
            Load();
    }

    Block *Find(const QString &section)
    {
        auto it = sections.constFind(Fold(section));
        if (it == sections.constEnd())
            return nullptr;
        Block &b = blocks[it.value()];
        if (!b.indexed)
            ParseIn(b);
        return &b;
    }

    const Line *FindKey(const QString &section, const QString &key)
    {
        const Block *b = Find(section);
        if (!b)
            return nullptr;
        auto it = b->keys.constFind(Fold(key.trimmed()));
        return it == b->keys.constEnd() ? nullptr : &b->lines[it.value()];
    }

    // The file's bytes; false when a line does not fit the code page it was read in.
    bool Encode(QByteArray &out) const
    {
        out.clear();
        out.reserve(source.size() + 4096);
        if (bom)
            out += kBom;
        for (const Block &b : blocks) {
            for (const Line &l : b.lines) {
                if (l.off >= 0) {
                    out.append(source.constData() + l.off, l.len);
                } else if (!ansi) {
                    out += l.raw.toUtf8();
                } else {
                    const std::string a = scrivo::cp::ToAnsi(l.raw);
                    if (scrivo::cp::FromAnsi(a) != l.raw)
                        return false;
                    out.append(a.data(), static_cast<qsizetype>(a.size()));
                }
                out += "\r\n";
            }
        }
        return true;
    }

    QByteArray Bytes()
    {
        QByteArray out;
        if (Encode(out))
            return out;
        scrivo::Trace("ini", QStringLiteral("%1: a value does not fit the code page; written as UTF-8").arg(fileName));
        for (Block &b : blocks) {
            for (Line &l : b.lines) {
                Decode(l);
                l.off = -1;
            }
        }
        ansi = false;
        Encode(out);
        return out;
    }

    bool Save(bool sync)
    {
        QByteArray target;
        if (!scrivo::FinalTarget(fileName, target, error) || !scrivo::WriteReplacing(target, Bytes(), sync, error)) {
            dirty = true;
            scrivo::Trace("ini", QStringLiteral("%1 not written: %2").arg(fileName, error));
            return false;
        }
        error.clear();
        dirty = false;
        stamp = StampOf(fileName);
        return true;
    }
};

TIniFile::TIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->Load();
}

TIniFile::~TIniFile()
{
    if (d->dirty)
        d->Save(false);
}

const QString &TIniFile::FileName() const { return d->fileName; }

QString TIniFile::LastError() const { return d->error; }

bool TIniFile::SectionExists(const QString &section) const
{
    // As the class library does it: a section exists when it holds a key.
    d->Refresh();
    const Block *b = d->Find(section.trimmed());
    return b && !b->order.isEmpty();
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    d->Refresh();
    return d->FindKey(section.trimmed(), key) != nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    d->Refresh();
    const Line *l = d->FindKey(section.trimmed(), key);
    return l ? CookValue(ValueOf(*l)) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    d->Refresh();
    const Line *l = d->FindKey(section.trimmed(), key);
    if (!l)
        return def;
    int v = 0;
    return ParseInt(CookValue(ValueOf(*l)).trimmed(), v) ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    d->Refresh();
    const Block *b = d->Find(section.trimmed());
    return b ? b->order : QStringList();
}

QStringList TIniFile::Sections() const
{
    d->Refresh();
    return d->sectionOrder;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    d->Refresh();
    const QString sec = OneLine(section).trimmed();
    const QString k = OneLine(key).trimmed();
    Line line = ParseLine(k + u'=' + OneLine(value));
    Block *b = d->Find(sec);
    if (!b) {
        const size_t first = d->blocks.size();
        d->Append(ParseLine(u'[' + sec + u']'));
        d->Append(std::move(line));  // a key that reads as a header starts a block of its own
        for (size_t i = first; i < d->blocks.size(); ++i)
            d->blocks[i].Reindex();
        d->IndexSections();
    } else if (auto it = b->keys.constFind(Fold(k)); it != b->keys.constEnd()) {
        // Keep the spelling of the key already in the file.
        Line &old = b->lines[it.value()];
        line = ParseLine(old.name + u'=' + OneLine(value));
        if (line.raw == old.raw)
            return;
        old = std::move(line);
    } else {
        // After the last line that is not blank: only blank lines move down,
        // so no key changes its place.
        int at = static_cast<int>(b->lines.size());
        while (at > 1 && b->lines[at - 1].raw.trimmed().isEmpty())
            --at;
        const bool plain = line.kind != LineKind::Section;
        b->lines.insert(b->lines.begin() + at, std::move(line));
        if (plain)
            b->AddKey(at);
        else
            d->Rebuild();
    }
    d->dirty = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::EraseSection(const QString &section)
{
    d->Refresh();
    const QString k = Fold(section.trimmed());
    const auto erased = std::erase_if(d->blocks,
                                      [&](const Block &b) { return b.hasHeader && b.lines.front().folded == k; });
    if (erased == 0)
        return;
    d->IndexSections();
    d->dirty = true;
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    d->Refresh();
    Block *b = d->Find(section.trimmed());
    if (!b)
        return;
    const QString k = Fold(key.trimmed());
    const auto erased = std::erase_if(b->lines,
                                      [&](const Line &l) { return l.kind == LineKind::Key && l.folded == k; });
    if (erased == 0)
        return;
    b->Reindex();
    d->dirty = true;
}

bool TIniFile::UpdateFile()
{
    if (d->dirty)
        return d->Save(true);
    const scrivo::TFd fd(::open(QFile::encodeName(d->fileName).constData(), O_RDONLY | O_CLOEXEC));
    if (fd)
        ::fsync(fd.Get());
    return true;
}
