// Archives of a folder: what is written, what comes back out, and what a
// hostile or broken archive and a failing save leave on disk.
#include "platform/zip_archive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <functional>
#include <map>
#include <vector>

namespace {

using namespace scrivo::zip;

// The bytes come from the global generator and differ on each run, so a test compares against the
// array it kept, not against fixed contents. The bound 256 is exclusive, which gives 0 to 255.
QByteArray Random(int n)
{
    QByteArray b(n, 0);
    for (char &c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// An existing file is cut to zero length first, and f closes when it goes out of scope, so the
// data can be read back once Put returns. A failed ASSERT ends this helper and marks the test
// failed, but the calling test runs on.
void Put(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(data), data.size());
}

// A file that cannot be opened yields a marker text instead of an empty array, so a missing file
// is told apart from one that exists with no bytes, such as empty.dat.
QByteArray Get(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below root, relative, sorted ("dir/" for folders).
QStringList Tree(const QString &root)
{
    QStringList out;
    // Hidden and System matter: without them a left-over dot file or a dangling link would not be
    // listed, and comparing two trees would miss it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : "");
    }
    out.sort();
    return out;
}

struct Member {
    std::string Name;
    QByteArray Data;
    bool Link = false;
};

// An archive written by the library itself, members stored uncompressed.
void MakeArchive(const QString &path, const std::vector<Member> &members)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const Member &m : members) {
        // The last argument 0 leaves the buffer with the caller: libzip does not free it and reads
        // it during zip_close, so members must stay alive until then.
        zip_source_t *s = zip_source_buffer(z, m.Data.constData(), zip_uint64_t(m.Data.size()), 0);
        const zip_int64_t i = zip_file_add(z, m.Name.c_str(), s, ZIP_FL_ENC_RAW);
        ASSERT_GE(i, 0) << m.Name;
        // Stored data stands in the file as it is, which the bad CRC case needs to find and change
        // a byte.
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        // The upper 16 bits of the Unix attributes hold the file mode, so such a member counts as
        // a symbolic link and its data as the link's target.
        if (m.Link)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Sets the uncompressed size in the local and the central header of the
// only member to 2 GiB.
void ClaimTwoGigabytes(const QString &path)
{
    QByteArray b = Get(path);
    // Writes v in the little-endian order of zip headers: 0x80000000 becomes the bytes 00 00 00
    // 80.
    const auto set32 = [&b](qsizetype at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + k] = char(v >> (8 * k));
    };
    // Both offsets count from the signature that starts the header. The compressed size stays as
    // it was, so the headers contradict the data that is really stored.
    set32(b.indexOf("PK\x03\x04") + 22, 0x80000000u);
    set32(b.indexOf("PK\x01\x02") + 24, 0x80000000u);
    Put(path, b);
}

TEST(ZipArchive, FolderRoundTripsWithProgress)
{
    QTemporaryDir tmp;
    const QString src = tmp.path() + "/src", out = tmp.path() + "/out", one = tmp.path() + "/one";
    for (const QString &d : {src, out, one, src + "/sub"})
        ASSERT_TRUE(QDir().mkpath(d));
    const std::map<QString, QByteArray> files = {
        {"VPJ.dat", Random(1368)}, {"Notes.inx", "p1.jpg\r\np2.jpg\r\n"}, {"p1.jpg", Random(300000)}, {"empty.dat", {}},
        {".hidden", "h"},
    };
    // Adds up to 1368 + 16 + 300000 + 0 + 1 = 301385 bytes. The subfolder and the link made below
    // are not counted, so archiving either would break the progress checks.
    int64_t total = 0;
    for (const auto &[name, data] : files) {
        Put(src + "/" + name, data);
        total += data.size();
    }
    Put(src + "/sub/inner.txt", "not archived");
    ASSERT_EQ(::symlink("/etc/hostname", QFile::encodeName(src + "/link").constData()), 0);
    const QString target = tmp.path() + "/doc.vpj";
    Put(target, "old archive");
    ::chmod(QFile::encodeName(target).constData(), 0640);

    std::vector<std::pair<TZipProgressKind, int64_t>> calls;
    const TZipProgress progress = [&calls](TZipProgressKind k, int64_t n) { calls.emplace_back(k, n); };
    QString error;
    ASSERT_TRUE(ZipFolder(src, target, progress, error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old target's mode is kept";
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), std::make_pair(TZipProgressKind::TotalSize2Process, total));
    EXPECT_EQ(calls.back().first, TZipProgressKind::EndOfBatch);
    int64_t done = 0;
    // Other kinds of call carry numbers too, the total among them, so the sum takes progress
    // updates alone.
    for (const auto &[kind, n] : calls)
        done += kind == TZipProgressKind::ProgressUpdate ? n : 0;
    EXPECT_EQ(done, total);
    EXPECT_EQ(Tree(tmp.path()).filter(".tmp").size(), 0);

    // Emptied so that the first call checked below comes from the extraction and not from the
    // save.
    calls.clear();
    ASSERT_TRUE(ExtractAll(target, out, progress, error)) << error.toStdString();
    QStringList names;
    for (const auto &[name, data] : files) {
        names << name;
        EXPECT_EQ(Get(out + "/" + name), data) << name.toStdString();
    }
    names.sort();
    // Comparing the whole tree also shows that neither sub nor link came out of the archive.
    EXPECT_EQ(Tree(out), names);
    EXPECT_EQ(calls.front(), std::make_pair(TZipProgressKind::TotalSize2Process, total));

    ASSERT_TRUE(ExtractMember(target, "VPJ.dat", one, error)) << error.toStdString();
    EXPECT_EQ(Tree(one), QStringList{"VPJ.dat"});
    EXPECT_EQ(Get(one + "/VPJ.dat"), files.at("VPJ.dat"));
}

TEST(ZipArchive, HostileArchivesAreRefusedWholeAndWriteNothing)
{
    // The process id keeps test runs going on at the same time from seeing each other's file under
    // this fixed folder.
    const std::string absolute = "/tmp/scrivo-zip-absolute-" + std::to_string(::getpid());
    const QByteArray small(120, 'a');
    struct Case {
        const char *what;
        std::function<void(const QString &path)> make;
        TZipLimits limits = {};
        // The default asks for the harmless member, which must be refused too when another member
        // is bad. The bad CRC case names the damaged member instead, since keep.txt is intact
        // there.
        QString member = "keep.txt";  // for ExtractMember
    };
    // Goes first in most of the archives and differs from the "old" text on disk, so an extraction
    // that writes members before it has checked them all would be caught overwriting keep.txt.
    const Member keep{"keep.txt", "new"};
    const std::vector<Case> cases = {
        {"zip-slip",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"../x", "evil"}});
         }},
        {"folder in name",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"a/b", "evil"}});
         }},
        {"absolute name",
         [&](const QString &p) {
             MakeArchive(p, {keep, {absolute, "evil"}});
         }},
        {"backslash",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"..\\x", "evil"}});
         }},
        {"dot-dot",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"..", "evil"}});
         }},
        {"symlink",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"link", "/etc/passwd", true}});
         }},
        {"member over cap",
         [&](const QString &p) {
             // The first limit is for one member, the second for the whole archive: 120 bytes
             // exceed 100, while 3 + 120 = 123 stay below 1000.
             MakeArchive(p, {keep, {"big", small}});
         },
         {100, 1000}},
        {"archive over cap",
         [&](const QString &p) {
             // No member passes 1000 bytes here, but together they hold 3 + 120 + 120 = 243, more
             // than the 200 allowed.
             MakeArchive(p, {keep, {"m1", small}, {"m2", small}});
         },
         {1000, 200}},
        {"claims 2 GiB",
         [&](const QString &p) {
             MakeArchive(p, {{"big", small}});
             ClaimTwoGigabytes(p);
         }},
        {"bad CRC",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"data", small}});
             QByteArray b = Get(p);
             // One of the 120 letters changes and the length stays, so sizes and offsets still fit
             // and the checksum alone gives the damage away.
             b[b.lastIndexOf(small) + 50] = 'b';
             Put(p, b);
         },
         {},
         "data"},
        {"truncated",
         [&](const QString &p) {
             MakeArchive(p, {keep, {"data", Random(5000)}});
             // The central directory stands at the end of a zip file, so keeping 3000 of more than
             // 5000 bytes cuts it off.
             Put(p, Get(p).left(3000));
         }},
        {"garbage", [&](const QString &p) { Put(p, Random(4096)); }},
        {"empty file", [&](const QString &p) { Put(p, {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        const QString archive = tmp.path() + "/in.vpj", dest = tmp.path() + "/dest";
        ASSERT_TRUE(QDir().mkpath(dest));
        Put(dest + "/keep.txt", "old");
        c.make(archive);
        // Taken after the archive is made, so the list already holds the archive, dest and
        // keep.txt, and anything more afterwards was left by the extraction.
        const QStringList before = Tree(tmp.path());

        QString error;
        EXPECT_FALSE(ExtractAll(archive, dest, {}, error, c.limits));
        EXPECT_FALSE(error.isEmpty());
        QString error2;
        EXPECT_FALSE(ExtractMember(archive, c.member, dest, error2, c.limits));
        EXPECT_FALSE(error2.isEmpty());

        EXPECT_EQ(Tree(tmp.path()), before) << error.toStdString();
        EXPECT_EQ(Get(dest + "/keep.txt"), "old");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(absolute)));
    }
}

TEST(ZipArchive, MissingMemberIsAnError)
{
    QTemporaryDir tmp;
    MakeArchive(tmp.path() + "/a.vpj", {{"Notes.inx", "p1.jpg"}});
    QString error;
    // The destination is the folder of the archive itself, so the tree check below would show a
    // partly written file beside it.
    EXPECT_FALSE(ExtractMember(tmp.path() + "/a.vpj", "VPJ.dat", tmp.path(), error));
    EXPECT_TRUE(error.contains("VPJ.dat")) << error.toStdString();
    EXPECT_EQ(Tree(tmp.path()), QStringList{"a.vpj"});
}

// The target's folder, the old target and a source folder for a save.
struct SaveSetup {
    QTemporaryDir tmp;
    QString src = tmp.path() + "/src";
    QString folder = tmp.path() + "/target";
    QString target = folder + "/doc.vpj";
    QByteArray old = Random(2000);
    // The members above are initialised in the order they are declared, so tmp must stay first:
    // the paths are built from it. The folders must exist before Put writes into them.
    SaveSetup(int bytes)
    {
        QDir().mkpath(src);
        QDir().mkpath(folder);
        Put(src + "/page.jpg", Random(bytes));
        Put(target, old);
    }
};

TEST(ZipArchive, FailedSaveLeavesTheOldTargetAsItWas)
{
    SaveSetup s(1000);
    QString error;
    EXPECT_FALSE(ZipFolder(s.tmp.path() + "/nowhere", s.target, {}, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Get(s.target), s.old);

    if (::geteuid() != 0) {  // a read-only folder does not stop root
        ::chmod(QFile::encodeName(s.folder).constData(), 0555);
        error.clear();
        // Nothing between the two chmod calls can leave the test early, so the folder is writable
        // again before the checks and can be deleted at the end.
        EXPECT_FALSE(ZipFolder(s.src, s.target, {}, error));
        ::chmod(QFile::encodeName(s.folder).constData(), 0755);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(Get(s.target), s.old);
        EXPECT_EQ(Tree(s.folder), QStringList{"doc.vpj"});
    }
}

TEST(ZipArchive, SaveOntoAFullDiskLeavesTheOldTargetAsItWas)
{
    // One MiB of random bytes hardly compresses, so the archive passes the 64 KiB limit whatever
    // compression is used.
    SaveSetup s(1 << 20);
    // A file-size limit makes every write past 64 KiB fail as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // ZipFolder can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowering the soft limit alone lets the process raise it again later without special rights.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    // The result is kept and checked after the limit is lifted, because the limit holds for the
    // whole process, including files the test runner writes.
    const bool ok = ZipFolder(s.src, s.target, {}, error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(Get(s.target), s.old);
    EXPECT_EQ(Tree(s.folder), QStringList{"doc.vpj"}) << "no temp file is left";
}

}  // namespace
