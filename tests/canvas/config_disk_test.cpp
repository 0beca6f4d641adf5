// Config.ini on disk at close: where it goes, what survives a rewrite, and
// what the user is told when it cannot be written.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "canvas/canvas.h"
#include "tests/common/test_env.h"

namespace {

// A file that is missing or cannot be opened reads as empty, so a case that starts without a file
// compares against an empty array.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the parent folder first, because opening a file for writing does not create one. The
// assertion needs a void function and on failure leaves this helper alone; the calling case goes
// on.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The target is stored as given, and a relative one is resolved from the folder that holds the
// link: "../../sync/real.ini" placed in Documents/Scrivo leads to sync/real.ini under the home
// folder. An existing file at the link's path makes symlink fail.
void Link(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Root passes every file mode; while this lives, the calling thread does not.
class ModesBindRoot {
public:
    ModesBindRoot()
    {
        // Without root the file modes already bind, so nothing is dropped and active_ stays false.
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        // The three capabilities have numbers below 32, so they sit in the first of the two words.
        // Clearing the effective set but not the permitted one is what lets the destructor raise
        // them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    // Puts the saved sets back if the constructor managed to lower them. It must run on the same
    // thread, as capabilities belong to a thread.
    ~ModesBindRoot()
    {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    ModesBindRoot(const ModesBindRoot &) = delete;
    ModesBindRoot &operator=(const ModesBindRoot &) = delete;

private:
    // A pid of 0 means the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// Counts the times a file is put in place by a rename.
class ReplaceCounter {
public:
    // The watch is on the folder, not the file: a rename puts another inode under the name, and a
    // watch on the old inode would not follow it. The folder must therefore exist before the
    // counter is built.
    explicit ReplaceCounter(const QString &file)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(QFile::encodeName(QFileInfo(file).fileName()))
    {
        ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).path()).constData(), IN_MOVED_TO);
    }
    ~ReplaceCounter() { ::close(fd_); }
    ReplaceCounter(const ReplaceCounter &) = delete;
    ReplaceCounter &operator=(const ReplaceCounter &) = delete;
    // Drains the queued events and adds them to count_, so a later call returns the running total.
    // The descriptor is non-blocking, so read fails instead of waiting once the queue is empty.
    int Count()
    {
        alignas(inotify_event) char buf[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;) {
            for (char *p = buf; p < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                if (e->len && name_ == e->name)
                    ++count_;
                // Events vary in length: the name follows the fixed header, padded to len bytes.
                p += sizeof(inotify_event) + e->len;
            }
        }
        return count_;
    }

private:
    int fd_;
    QByteArray name_;
    int count_ = 0;
};

// Runs fn; each message box it opens is read and answered with OK.
QStringList MessagesDuring(const std::function<void()> &fn)
{
    QStringList texts;
    // A modal box keeps fn from returning, but its own event loop still fires this timer, which is
    // how the box gets answered. If fn opens no box the list stays empty.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(50);
    fn();
    return texts;
}

// What a case laid out, relative to the documents folder.
struct Layout {
    QString target = {};          // the file the settings must end up in
    QByteArray kept = {};         // bytes that must survive the rewrite unchanged
    QStringList links = {};       // links that must still be links afterwards
    QString readOnlyFolder = {};  // a folder no one may write to
};

QString Docs(const QString &home) { return home + "/Documents/"; }
QString Ini(const QString &home) { return Docs(home) + "Scrivo/Config.ini"; }

QByteArray BigSection()
{
    QByteArray s = "[History]\r\n";
    // The size ends the loop, not a count, so the section stops with the first whole line that
    // reaches 5 MB. The week number wraps at 52: item 60 is in Week 8.
    for (int i = 0; s.size() < 5 * 1024 * 1024; ++i)
        s += "Item" + QByteArray::number(i) + "=/home/teacher/Lessons/Week " + QByteArray::number(i % 52) + "/Board "
            + QByteArray::number(i) + ".vpj\r\n";
    return s;
}

// The test calls prepare in a fresh home before the settings are read, and checks the result
// against the returned Layout.
struct DiskCase {
    const char *name;
    std::function<Layout(const QString &home)> prepare;
    bool saved;  // false: the old file stays and the user is told
};

const DiskCase kCases[] = {
    {"no documents folder",
     [](const QString &home) {
         QDir(Docs(home)).removeRecursively();
         return Layout{.target = Ini(home)};
     },
     true},
    {"a 5 MB file",
     [](const QString &home) {
         const QByteArray big = BigSection();
         // The line that changes stands before the big section and another section follows it, so
         // the kept bytes have to be carried over from the middle of the file.
         WriteAll(Ini(home), "[Option]\r\nLanguage=7\r\n" + big + "[Pen]\r\nWidth=3\r\n");
         return Layout{.target = Ini(home), .kept = big};
     },
     true},
    {"a windows-1252 byte",
     [](const QString &home) {
         // Keys added at close go after DocFolder, the last line.
         const QByteArray others = "[Custom]\r\nNote=na\xEFve \x80\x81\r\n[Folder]\r\nDocFolder=/srv/Caf\xE9\r\n";
         // These bytes are not valid UTF-8. Decoding and encoding them again would turn them into
         // replacement characters, the EF BF BD the test looks for.
         WriteAll(Ini(home), "[Option]\r\nLanguage=7\r\n" + others);
         return Layout{.target = Ini(home), .kept = others};
     },
     true},
    {"a symlinked file",
     [](const QString &home) {
         // The width of 3 is read into the current pen width and written back as 3, so these lines
         // stay the same though other keys are added.
         WriteAll(home + "/sync/real.ini", "[Pen]\r\nWidth=3\r\n");
         Link("../../sync/real.ini", Ini(home));
         return Layout{.target = home + "/sync/real.ini", .kept = "[Pen]\r\nWidth=3\r\n", .links = {Ini(home)}};
     },
     true},
    {"a chain of two links",
     [](const QString &home) {
         WriteAll(home + "/sync/deep/real.ini", "[Pen]\r\nWidth=3\r\n");
         Link("deep/real.ini", home + "/sync/inner.ini");
         // The outer link is absolute and the inner one relative to sync, so both kinds have to be
         // followed to reach the real file.
         Link(home + "/sync/inner.ini", Ini(home));
         return Layout{.target = home + "/sync/deep/real.ini",
                       .kept = "[Pen]\r\nWidth=3\r\n",
                       .links = {Ini(home), home + "/sync/inner.ini"}};
     },
     true},
    {"a read-only folder",
     [](const QString &home) {
         const QByteArray old = "[Option]\r\nLanguage=7\r\n[Pen]\r\nWidth=3\r\n";
         WriteAll(Ini(home), old);
         return Layout{.target = Ini(home), .kept = old, .readOnlyFolder = Docs(home) + "Scrivo"};
     },
     false},
};

TEST(ConfigOnDisk, CloseSavesTheSettingsOrSaysWhyNot)
{
    for (const DiskCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const QString home = testenv::isolateHome();
        // The settings are globals and would otherwise carry over from the case before.
        Info = TInfo{};
        GalleryList.clear();
        const Layout l = c.prepare(home);
        const QByteArray before = ReadAll(l.target);

        QElapsedTimer clock;
        clock.start();
        TfrmCanvas::ReadConfig();
        Info.Language = 1031;  // a change to save
        const QByteArray mode = l.readOnlyFolder.isEmpty() ? QByteArray() : QFile::encodeName(l.readOnlyFolder);
        // Locked after ReadConfig, which makes folders in here, and after the case has written its
        // file.
        if (!mode.isEmpty())
            ::chmod(mode.constData(), 0555);
        // Watches the folder of the real file, which for a link is not the folder the link is in.
        // ReadConfig has made the folder by now in the case that removed it.
        ReplaceCounter replaced(l.target);
        QStringList messages;
        {
            const ModesBindRoot asUser;
            if (!mode.isEmpty()) {
                // Proves that the mode really binds this thread; otherwise the save would succeed
                // and the case would test nothing.
                const int probe = ::open((mode + "/probe").constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                ASSERT_LT(probe, 0) << "the folder stays writable";
            }
            messages = MessagesDuring([] { TfrmCanvas::WriteConfigValues(TConfigCanvasState{}); });
        }
        EXPECT_LT(clock.elapsed(), 5000);
        if (!mode.isEmpty())
            ::chmod(mode.constData(), 0755);

        const QByteArray after = ReadAll(l.target);
        // With nothing to keep, kept is empty and this holds for whatever was written.
        EXPECT_TRUE(after.contains(l.kept));
        for (const QString &link : l.links)
            EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
        EXPECT_FALSE(after.contains("\xEF\xBF\xBD"));
        if (c.saved) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
            EXPECT_TRUE(after.contains("Language=1031\r\n"));
            EXPECT_TRUE(after.contains("[UpdateServer]\r\nUseDefaultServer=1\r\nServerIndex=0\r\n"));
            EXPECT_EQ(replaced.Count(), 1);  // written once, not once per key
        } else {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(TfrmCanvas::ConfigFileName())) << messages[0].toStdString();
            EXPECT_EQ(after, before);
            EXPECT_EQ(replaced.Count(), 0);
            // Hidden files are listed too, so a temporary file left behind by the failed save
            // would show up.
            EXPECT_EQ(QDir(l.readOnlyFolder).entryList(QDir::Files | QDir::Hidden), QStringList{"Config.ini"});
        }
    }
}

}  // namespace
