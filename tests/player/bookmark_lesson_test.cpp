// Bookmarks and the last position in the player window, on a lesson whose
// strokes come at known times: the note list and a bookmark jump to exactly
// the strokes due then, the bookmarks of the archive come back in order and
// are written back unchanged, and the last position is offered on reopening.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <zip.h>

#include "platform/media/media_player.h"
#include "player/modules/playback_state.h"
#include "player/shell/modify_bookmark.h"
#include "player/shell/note_list.h"
#include "player/shell/player_bookmarks.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/vostrel_tracker.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/bookmark_fixtures.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"

namespace {

using fixtures::Bytes;
using scrivo::media::wmposMediaOpen;
using scrivo::media::wmppsPaused;
using scrivo::media::wmppsPlaying;
using testenv::WaitFor;

// Five and a half seconds of sound in the recorder's format, made once.
const Bytes &LessonWma()
{
    static const Bytes wma = fixtures::EncodedWma(240);
    return wma;
}

// The later mark comes first on purpose: code that sorted by time on loading or saving would fail
// the order and byte checks.
const std::vector<fixtures::BookmarkFields> kMarks = {
    {"At three and a half", 3.5, "00:03", "NoteB.jpg", 0},
    {"Start", 0.5, "00:00", "NoteA.jpg", 0},
};

// Size and checksum together tell whether a member's contents changed, without unpacking it.
struct TMember {
    uint64_t Size;
    uint32_t Crc;
    bool operator==(const TMember &) const = default;
};

// An archive that cannot be opened gives an empty map, since the loop stops at once on a null
// handle. Callers index with at(), which throws for a missing name.
std::map<std::string, TMember> MemberStats(const QString &path)
{
    std::map<std::string, TMember> out;
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    for (zip_int64_t i = 0; z && i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, zip_uint64_t(i), 0, &st) == 0)
            out[st.name] = {st.size, st.crc};
    }
    // Discarding closes the handle without writing, so looking at the archive cannot alter it.
    if (z)
        zip_discard(z);
    return out;
}

// Returns no bytes when the archive or the member is missing, the same as for an empty member, so
// callers compare with contents that are not empty.
Bytes Member(const QString &path, const char *name)
{
    int err = 0;
    Bytes out;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    zip_stat_t st;
    if (z && zip_stat(z, name, 0, &st) == 0)
        if (zip_file_t *f = zip_fopen(z, name, 0)) {
            // The stat gives the unpacked size, so the buffer is made to fit before one read fills
            // it.
            out.resize(st.size);
            zip_fread(f, out.data(), st.size);
            zip_fclose(f);
        }
    if (z)
        zip_discard(z);
    return out;
}

// Red pixels on the line of stroke i of the lesson.
int RedOnStroke(int i)
{
    // Counts in a strip of 7 rows by 321 columns, 2247 pixels. The colour test is loose so that
    // smoothed edges of a stroke still count as red.
    int n = 0;
    const int y0 = fixtures::LessonStrokeY[i];
    for (int y = y0 - 3; y <= y0 + 3; ++y)
        for (int x = 40; x <= 360; ++x) {
            const QColor c = player::NoteBmp.pixelColor(x, y);
            n += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    return n;
}

// The threshold asks for well over one full row: a line two pixels thick across the strip gives
// 642 and passes, while stray red pixels do not.
std::vector<bool> StrokesShown() { return {RedOnStroke(0) > 500, RedOnStroke(1) > 500, RedOnStroke(2) > 500}; }

class BookmarkLesson : public ::testing::Test {
protected:
    // The home folder is isolated before the window is created, so that the window starts with the
    // test's own home and not the user's.
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        ASSERT_FALSE(LessonWma().empty());
        path = home + "/lesson.vcn";
        ASSERT_TRUE(fixtures::WriteFile(path.toStdString(), LessonArchive()));
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
    }
    // Runs after a skipped SetUp too, when frm is still null, and after tests that have already
    // closed the window; resetting an empty pointer does nothing.
    void TearDown() override { frm.reset(); }

    Bytes LessonArchive()
    {
        QTemporaryDir dir;
        const fixtures::Contents43 c = fixtures::BookmarkLesson43();
        EXPECT_TRUE(fixtures::WriteContents43(dir.path().toStdString(), c));
        // Must come before the folder is listed below, or the file would be packed into the
        // lesson.
        QFile::remove(dir.filePath("PlayRange.dat"));
        fixtures::ContentsHeaderValues h;
        h.MediaKind = 1;
        h.Title = u"Bookmarks";
        h.Version = u"4.3.1.12";
        h.BoardWidth = fixtures::Contents43::NoteW;
        h.BoardHeight = fixtures::Contents43::NoteH;
        h.NoteColor = 0x00FFFFFF;
        std::vector<fixtures::ZipMember> members{{.Name = "VCN.dat", .Data = fixtures::ContentsHeaderBytes(h)},
                                                 {.Name = "$Audio.wma", .Data = LessonWma()},
                                                 {.Name = "Bookmark.dat", .Data = fixtures::BookmarkFile(kMarks)}};
        // The fixture's files are read into memory in name order, so the archive no longer needs
        // the folder when dir is deleted on return.
        for (const QString &f : QDir(dir.path()).entryList(QDir::Files, QDir::Name))
            members.push_back({.Name = f.toStdString(), .Data = fixtures::ReadFile(dir.filePath(f).toStdString())});
        return fixtures::StoredZip(members);
    }
    // Opens the lesson and waits until it plays, then pauses it.
    void OpenPaused()
    {
        frm->OpenPlayerFile(path);
        ASSERT_TRUE(frm->Module);
        // Pausing waits for real playback, because the state may not have changed yet when
        // OpenPlayerFile returns. The error text helps when no sound starts.
        ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPlaying; }))
            << frm->MediaPlayer->Error().toStdString();
        frm->MediaPlayer->Pause();
        ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; }));
    }
    // Clicks the row, then double-clicks it, with the mouse.
    template <class List, class Item>
    void DoubleClickItem(List *list, Item *it)
    {
        ASSERT_NE(it, nullptr);
        // Scrolling comes first because the item's rectangle is relative to the viewport: taken
        // earlier, the centre could lie outside it and the clicks would miss the row.
        list->scrollToItem(it);
        const QPoint at = list->visualItemRect(it).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    void DoubleClick(QTreeWidget *list, int row) { DoubleClickItem(list, list->topLevelItem(row)); }
    void DoubleClick(QListWidget *list, int row) { DoubleClickItem(list, list->item(row)); }
    QString home, path;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(BookmarkLesson, NoteAndBookmarkJumpsShowTheStrokesDueThen)
{
    // Paused, the position stays where a jump puts it, so the checks can use a tolerance of 0.05
    // seconds.
    OpenPaused();
    ASSERT_EQ(player::BookmarkList.size(), 2u);
    EXPECT_EQ(player::BookmarkList[0].Name, "At three and a half");
    EXPECT_EQ(player::BookmarkList[1].MediaPos, 0.5);

    QListWidget *notes = frm->NoteList->lvNotes;
    // The note rows may arrive after the lesson has opened, so the test waits for both before it
    // clicks one.
    ASSERT_TRUE(WaitFor([&] { return notes->count() == 2; }, 10000));
    EXPECT_TRUE(notes->item(0)->text().startsWith("--:--"));
    EXPECT_TRUE(notes->item(1)->text().startsWith("0:00:02"));

    frm->AdvPageControl1->setCurrentIndex(0);
    DoubleClick(notes, 1);
    EXPECT_NEAR(frm->MediaPlayer->CurrentPosition(), 2.0, 0.05);
    // The second note starts at 2.0 and none of its strokes is due yet, so a stroke seen here was
    // drawn too early or left from another moment.
    EXPECT_EQ(StrokesShown(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(player::NoteBmp.size() == QSize(400, 300));

    // A note shown only before the recording: a message while paused, no jump.
    DoubleClick(notes, 0);
    // Lets pending events run so that the message box has appeared before it is looked up by name.
    QApplication::processEvents();
    auto *box = frm->findChild<QMessageBox *>(QStringLiteral("PlayerMessageBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith(QString::fromUtf8("해당 노트는")));
    box->close();
    EXPECT_NEAR(frm->MediaPlayer->CurrentPosition(), 2.0, 0.05);

    frm->AdvPageControl1->setCurrentIndex(1);
    frm->cbBookmarkView->setCurrentIndex(2);  // simple view: one row per bookmark
    ASSERT_EQ(frm->lvBookmark->topLevelItemCount(), 2);
    // The column shows the note's number and the count of notes: NoteB.jpg is the second of two.
    EXPECT_EQ(frm->lvBookmark->topLevelItem(0)->text(2), "2 / 2");
    DoubleClick(frm->lvBookmark, 0);
    EXPECT_NEAR(frm->MediaPlayer->CurrentPosition(), 3.5, 0.05);
    // Jumping from 2.0 to 3.5 must draw the second stroke and leave out the others.
    EXPECT_EQ(StrokesShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(frm->MediaPlayer->PlayState(), wmppsPaused);

    // Next from the first note goes to the second one's start; previous from the first does nothing.
    notes->setCurrentRow(0);
    frm->btnPrevClick();
    EXPECT_NEAR(frm->MediaPlayer->CurrentPosition(), 3.5, 0.05);
    // The step follows the selected row and not the current time: from 3.5 it goes back to 2.0,
    // where the second note begins, and the stroke drawn at 3.5 must vanish.
    frm->btnNextClick();
    EXPECT_NEAR(frm->MediaPlayer->CurrentPosition(), 2.0, 0.05);
    EXPECT_EQ(StrokesShown(), (std::vector<bool>{false, false, false}));
}

TEST_F(BookmarkLesson, UnchangedBookmarksGoBackByteExactAndTheOthersAsStored)
{
    const auto before = MemberStats(path);
    OpenPaused();
    // A quarter has an exact binary form, so the stored text can be compared as "4.25" without
    // rounding.
    frm->jtMediaTracker->SetValue(4.25);
    // Closing the window is what writes the bookmarks and the position back, so the archive is
    // read after this line.
    frm.reset();
    const auto after = MemberStats(path);
    EXPECT_EQ(Member(path, "Bookmark.dat"), fixtures::BookmarkFile(kMarks));
    const Bytes vt = Member(path, "ViewTime.dat");
    EXPECT_EQ(std::string(vt.begin(), vt.end()), "4.25");
    // The one new member is ViewTime.dat. The loop below also covers Bookmark.dat, whose size and
    // checksum must not change.
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const auto &[name, stat] : before)
        EXPECT_EQ(after.at(name), stat) << name;
}

TEST_F(BookmarkLesson, AReadOnlyLessonIsLeftAlone)
{
    // Write permission is taken away before the lesson is opened, so the player meets a read-only
    // file from the start.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
    const Bytes before = fixtures::ReadFile(path.toStdString());
    OpenPaused();
    // Adds a bookmark so that there is a real change that closing could try to save.
    frm->lblBookmarkAddClick();
    frm.reset();
    EXPECT_EQ(fixtures::ReadFile(path.toStdString()), before);
}

TEST_F(BookmarkLesson, TheLastPositionIsOfferedOnReopening)
{
    OpenPaused();
    frm->jtMediaTracker->SetValue(3.5);
    // The first window has to be gone before the second opens the lesson, since closing it stores
    // the position that is asked about.
    frm.reset();
    frm = std::make_unique<TfrmPlayerMain>();
    frm->show();
    QString asked;
    // The question may hold up OpenPlayerFile until it is answered, so a timer has to answer it
    // from inside the event loop. It is started before the call for that reason.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w);
                b && b->isVisible() && b->objectName() == QLatin1String("ResumeQuestion")) {
                asked = b->text();
                QTest::mouseClick(b->button(QMessageBox::Yes), Qt::LeftButton);
            }
    });
    poll.start();
    frm->OpenPlayerFile(path);
    ASSERT_TRUE(WaitFor([&] { return !asked.isEmpty() && frm->MediaPlayer->PlayState() == wmppsPlaying; }));
    poll.stop();
    // The stored 3.5 seconds are shown as whole seconds with the fraction dropped, and both
    // placeholders must be filled in.
    EXPECT_TRUE(asked.contains("0:00:03")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("%s"));
    frm->MediaPlayer->Pause();
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->PlayState() == wmppsPaused; }));
    // Playback runs on between the answer and the pause, so the position has a lower bound and no
    // exact value.
    EXPECT_GE(frm->MediaPlayer->CurrentPosition(), 3.5 - 0.05);
    EXPECT_TRUE(StrokesShown()[1]);
}

TEST_F(BookmarkLesson, AddingAndManagingBookmarks)
{
    OpenPaused();
    frm->AdvPageControl1->setCurrentIndex(1);
    frm->cbBookmarkView->setCurrentIndex(1);  // small view
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(frm->lblBookmarkAdd, Qt::LeftButton);
    frm->cbBookmarkView->setCurrentIndex(2);
    QTest::mouseClick(frm->lblBookmarkAdd, Qt::LeftButton);
    // Two bookmarks from the archive, three added in the small view and one in the simple view
    // make six.
    ASSERT_EQ(player::BookmarkList.size(), 6u);
    // The number in a new name is its place in the list: the first one added is the third
    // bookmark. The wording before the number depends on the view chosen when it was added.
    EXPECT_EQ(player::BookmarkList[2].Name, "Bookmark3");
    EXPECT_EQ(player::BookmarkList[4].Name, "Bookmark5");
    EXPECT_EQ(player::BookmarkList[5].Name, QString::fromUtf8("책 갈피6"));
    EXPECT_EQ(frm->lvBookmark->topLevelItemCount(), 6);
    // The list ignores keys; the link labels turn yellow under the mouse.
    frm->lvBookmark->setCurrentItem(frm->lvBookmark->topLevelItem(0));
    QTest::keyClick(frm->lvBookmark, Qt::Key_Down);
    EXPECT_EQ(frm->lvBookmark->currentItem(), frm->lvBookmark->topLevelItem(0));
    // The events are sent straight to the label, so the result does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    QApplication::sendEvent(frm->lblBookmarkAdd, &enter);
    EXPECT_EQ(frm->lblBookmarkAdd->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    QApplication::sendEvent(frm->lblBookmarkAdd, &leave);
    EXPECT_EQ(frm->lblBookmarkAdd->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The manager: rename the first, delete the second; Cancel keeps all.
    const auto manage = [&](bool ok) {
        // The click on the edit label below does not return until the manager closes, so the
        // presses are scheduled beforehand and run inside its event loop. The flag ok is captured
        // by value for the later call.
        QTimer::singleShot(100, [&, ok] {
            auto *dlg = frm->findChild<TfrmModifyBookmark *>();
            ASSERT_NE(dlg, nullptr);
            dlg->lvBookmark->topLevelItem(0)->setText(0, "Renamed");
            dlg->lvBookmark->topLevelItem(1)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(dlg->btnDelete, Qt::LeftButton);
            QTest::mouseClick(ok ? dlg->btnOk : dlg->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(frm->lblBookmarkEdit, Qt::LeftButton);
    };
    // The same edits are made and then cancelled: six bookmarks and the old name show that the
    // dialog works on a copy of the list.
    manage(false);
    EXPECT_EQ(player::BookmarkList.size(), 6u);
    EXPECT_EQ(player::BookmarkList[0].Name, "At three and a half");
    // Now the edits count. The first keeps its position 3.5 under the new name, and with "Start"
    // deleted, "Bookmark3" moves up to index 1.
    manage(true);
    ASSERT_EQ(player::BookmarkList.size(), 5u);
    EXPECT_EQ(player::BookmarkList[0].Name, "Renamed");
    EXPECT_EQ(player::BookmarkList[0].MediaPos, 3.5);
    EXPECT_EQ(player::BookmarkList[1].Name, "Bookmark3");
    EXPECT_EQ(frm->lvBookmark->topLevelItemCount(), 5);

    frm.reset();  // written back: five records in order
    TBookmarkStorage s;
    const Bytes b = Member(path, "Bookmark.dat");
    s.LoadFromBuffer(b.data(), b.size());
    EXPECT_EQ(s.RecCount(), 5);
    // After loading, the first record is the current one, so its name can be read without moving.
    EXPECT_EQ(s.BookmarkInfo.Name, "Renamed");
    s.GoLast();
    // The Korean letters do not survive in the file: each of the three becomes one question mark,
    // while the space and the digit stay.
    EXPECT_EQ(s.BookmarkInfo.Name, "? ??6");
}

}  // namespace
