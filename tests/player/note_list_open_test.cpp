// The note list of the player window: opening a 4.3 contents fills it with
// one thumbnail per note, and closing the window while the thumbnails are
// still being drawn ends at once.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <gtest/gtest.h>

#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"
#include "tests/fixtures/image_fixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::SolidJpeg;

// A 4.3 contents of notes page images (no media, no objects).
Bytes Lesson(int notes, QSize page)
{
    fixtures::ContentsHeaderValues v;
    v.Version = u"4.3.1.12";
    v.BoardWidth = page.width();
    v.BoardHeight = page.height();
    std::string list;
    std::vector<fixtures::ZipMember> members = {{.Name = "VCN.dat", .Data = fixtures::ContentsHeaderBytes(v)},
                                                {.Name = "StrData.dat", .Data = {}}};
    for (int i = 1; i <= notes; ++i) {
        const std::string name = "Note" + std::to_string(i) + ".jpg";
        // Each name ends in CR LF in the index, and the same string names the archive member, so
        // the two can't drift apart.
        list += name + "\r\n";
        // The red part changes with the note and wraps below 255: note 13 gives 260 % 255 = 5,
        // which keeps the colour valid for 60 notes.
        members.push_back({.Name = name, .Data = SolidJpeg(page, QColor(20 * i % 255, 120, 200))});
    }
    // Added after the loop, since the list is complete only then.
    members.push_back({.Name = "Notes.inx", .Data = Bytes(list.begin(), list.end())});
    return fixtures::StoredZip(members);
}

// The home folder is isolated before the window is built, so the window starts inside it. On a
// skip frm stays null and the test body doesn't run. frm is declared after home and is therefore
// destroyed first.
class PlayerNoteList : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
    }
    QString Write(const Bytes &b)
    {
        const QString path = home + QStringLiteral("/lesson.vcn");
        // An EXPECT, because gtest's ASSERT macros can't be used in a function that returns a
        // value.
        EXPECT_TRUE(fixtures::WriteFile(path.toStdString(), b));
        return path;
    }
    // Looks the list up by its object name; the result is null when no child has it, so the test
    // checks it before use.
    QListWidget *List() const { return frm->findChild<QListWidget *>(QStringLiteral("lvNotes")); }
    QString home;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlayerNoteList, OpeningAFormat43ContentsListsEveryNoteWithItsThumbnail)
{
    frm->OpenPlayerFile(Write(Lesson(3, {640, 480})));
    ASSERT_NE(List(), nullptr);
    // Waits for both conditions, because a full list alone doesn't show that the thumbnail work
    // has ended and the cached files can be read.
    ASSERT_TRUE(testenv::WaitFor([&] { return List()->count() == 3 && !player::ThumbnailsBusy; }));
    EXPECT_EQ(player::CacheNotesList, QStringList({"Note1.jpg", "Note2.jpg", "Note3.jpg"}));
    for (const QString &name : player::CacheNotesList)
        EXPECT_EQ(QImage(player::CacheDir + name).size(), QSize(640, 480)) << name.toStdString();
    EXPECT_TRUE(List()->item(2)->text().endsWith(QStringLiteral(" 3 / 3")));
}

TEST_F(PlayerNoteList, ClosingWhileThumbnailsAreDrawnEndsAtOnce)
{
    frm->OpenPlayerFile(Write(Lesson(60, {2000, 1500})));
    // Sixty large pages keep the thumbnail work going after the open returns. If it had already
    // ended, the close below would prove nothing.
    ASSERT_TRUE(player::ThumbnailsBusy);
    QElapsedTimer clock;
    clock.start();
    // The destructor runs inside this call, so the clock measures the whole shutdown, including
    // any wait for the drawing.
    frm.reset();
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(player::ThumbnailsBusy);
    // Delivers whatever is still queued; none of it may put names back into the global list.
    QApplication::processEvents();
    EXPECT_TRUE(player::CacheNotesList.isEmpty());
}

}  // namespace
