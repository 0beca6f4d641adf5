#include "platform/ini_file.h"
#include "platform/handles.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace {

constexpr int kMaxValueChars = 2047;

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

struct Line {
    QString raw;
    LineKind kind = LineKind::Other;
    QString name;   // section name or key, trimmed
    QString value;  // raw value text after '=', trimmed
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

Line ParseLine(const QString &raw)
{
    Line l;
    l.raw = raw;
    const QString t = raw.trimmed();
    if (t.isEmpty() || t.startsWith(u';'))
        return l;
    if (t.startsWith(u'[')) {
        int close = t.indexOf(u']');
        l.kind = LineKind::Section;
        l.name = (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
        return l;
    }
    const int eq = t.indexOf(u'=');
    if (eq < 0)
        return l;
    l.name = t.left(eq).trimmed();
    if (l.name.isEmpty())
        return l;
    l.kind = LineKind::Key;
    l.value = t.mid(eq + 1).trimmed();
    return l;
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

} // namespace

struct TIniFile::Impl {
    QString fileName;
    std::vector<Line> lines;
    bool bom = false;
    bool dirty = false;  // memory holds changes the disk does not
    DiskStamp stamp;

    struct Section {
        int header = -1;                // line index of the first header
        int end = 0;                    // one past its last line
        QHash<QString, int> keys;       // folded key -> first line
        QStringList order;              // keys in file order, first spelling
    };
    QHash<QString, Section> sections;   // folded name -> first occurrence
    QStringList sectionOrder;

    void Load()
    {
        lines.clear();
        bom = false;
        stamp = StampOf(fileName);
        QFile f(fileName);
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray data = f.readAll();
            if (data.startsWith("\xEF\xBB\xBF")) {
                bom = true;
                data.remove(0, 3);
            }
            const QString text = QString::fromUtf8(data);
            QStringList parts = text.split(u'\n');
            if (!parts.isEmpty() && parts.back().isEmpty())
                parts.removeLast();
            lines.reserve(parts.size());
            for (QString &p : parts) {
                if (p.endsWith(u'\r'))
                    p.chop(1);
                lines.push_back(ParseLine(p));
            }
        }
        Index();
    }

    void Index()
    {
        sections.clear();
        sectionOrder.clear();
        Section *cur = nullptr;
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const Line &l = lines[i];
            if (l.kind == LineKind::Section) {
                if (cur)
                    cur->end = i;
                cur = nullptr;
                const QString k = Fold(l.name);
                if (!sections.contains(k)) {
                    Section s;
                    s.header = i;
                    cur = &sections.insert(k, s).value();
                    sectionOrder << l.name;
                }
            } else if (l.kind == LineKind::Key && cur) {
                const QString k = Fold(l.name);
                if (!cur->keys.contains(k)) {
                    cur->keys.insert(k, i);
                    cur->order << l.name;
                }
            }
        }
        if (cur)
            cur->end = static_cast<int>(lines.size());
    }

    // Picks up changes made to the file by others, unless ours are not yet on disk.
    void Refresh()
    {
        if (!dirty && !(StampOf(fileName) == stamp))
            Load();
    }

    const Section *Find(const QString &section) const
    {
        auto it = sections.constFind(Fold(section));
        return it == sections.constEnd() ? nullptr : &it.value();
    }

    const Line *FindKey(const QString &section, const QString &key) const
    {
        const Section *s = Find(section);
        if (!s)
            return nullptr;
        auto it = s->keys.constFind(Fold(key.trimmed()));
        return it == s->keys.constEnd() ? nullptr : &lines[it.value()];
    }

    // Writes a temp file beside the target and renames it over the target,
    // so a failed write leaves the old file as it was. A link is written through.
    bool Save(bool sync = false)
    {
        QByteArray out;
        if (bom)
            out += "\xEF\xBB\xBF";
        for (const Line &l : lines) {
            out += l.raw.toUtf8();
            out += "\r\n";
        }
        QString target = fileName;
        const QFileInfo info(fileName);
        if (info.isSymLink())
            target = info.symLinkTarget();
        if (!WriteReplacing(target, out, sync)) {
            dirty = true;
            return false;
        }
        dirty = false;
        stamp = StampOf(fileName);
        return true;
    }

    static bool WriteReplacing(const QString &target, const QByteArray &data, bool sync)
    {
        const QByteArray dst = QFile::encodeName(target);
        struct stat old {};
        const bool existed = ::stat(dst.constData(), &old) == 0;
        QByteArray tmp;
        scrivo::TFd fd;
        for (int attempt = 0; attempt < 20 && !fd; ++attempt) {
            tmp = dst + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
            fd.Reset(::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!fd && errno != EEXIST)
                return false;
        }
        if (!fd)
            return false;
        bool ok = true;
        if (existed)
            ok = ::fchmod(fd.Get(), old.st_mode & 07777) == 0;
        for (qsizetype done = 0; ok && done < data.size();) {
            const ssize_t n = ::write(fd.Get(), data.constData() + done, static_cast<size_t>(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += n > 0 ? n : 0;
        }
        if (ok && sync)
            ok = ::fsync(fd.Get()) == 0;
        ok = ::close(fd.Release()) == 0 && ok;  // a failed close fails the save
        if (ok)
            ok = ::rename(tmp.constData(), dst.constData()) == 0;
        if (!ok)
            ::unlink(tmp.constData());
        return ok;
    }
};

TIniFile::TIniFile(const QString &fileName) : d(std::make_unique<Impl>())
{
    d->fileName = fileName;
    d->Load();
}

TIniFile::~TIniFile() = default;

const QString &TIniFile::FileName() const { return d->fileName; }

bool TIniFile::SectionExists(const QString &section) const
{
    // As the class library does it: a section exists when it holds a key.
    d->Refresh();
    const Impl::Section *s = d->Find(section.trimmed());
    return s && !s->order.isEmpty();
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
    return l ? CookValue(l->value) : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    d->Refresh();
    const Line *l = d->FindKey(section.trimmed(), key);
    if (!l)
        return def;
    int v = 0;
    return ParseInt(CookValue(l->value).trimmed(), v) ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    d->Refresh();
    const Impl::Section *s = d->Find(section.trimmed());
    return s ? s->order : QStringList();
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
    const QString text = k + u'=' + OneLine(value);
    const Impl::Section *s = d->Find(sec);
    if (!s) {
        d->lines.push_back(ParseLine(u'[' + sec + u']'));
        d->lines.push_back(ParseLine(text));
    } else {
        auto it = s->keys.constFind(Fold(k));
        if (it != s->keys.constEnd()) {
            // Keep the spelling of the key already in the file.
            d->lines[it.value()] = ParseLine(d->lines[it.value()].name + u'=' + OneLine(value));
        } else {
            int at = s->header + 1;
            for (int i = s->header + 1; i < s->end; ++i)
                if (!d->lines[i].raw.trimmed().isEmpty())
                    at = i + 1;
            d->lines.insert(d->lines.begin() + at, ParseLine(text));
        }
    }
    d->Index();
    d->Save();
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
    bool changed = false;
    bool inside = false;
    std::vector<Line> kept;
    kept.reserve(d->lines.size());
    for (Line &l : d->lines) {
        if (l.kind == LineKind::Section)
            inside = Fold(l.name) == k;
        if (inside)
            changed = true;
        else
            kept.push_back(std::move(l));
    }
    d->lines = std::move(kept);
    d->Index();
    if (changed)
        d->Save();
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    d->Refresh();
    const Impl::Section *s = d->Find(section.trimmed());
    if (!s)
        return;
    const QString k = Fold(key.trimmed());
    bool changed = false;
    for (int i = s->end - 1; i > s->header; --i) {
        if (d->lines[i].kind == LineKind::Key && Fold(d->lines[i].name) == k) {
            d->lines.erase(d->lines.begin() + i);
            changed = true;
        }
    }
    d->Index();
    if (changed)
        d->Save();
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
