// The bookmark manager pressed with the mouse, and the small rules around
// bookmarks and the last position: language formats, note numbers, stored
// positions made fit to play and the resume question.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/shell/modify_bookmark.h"
#include "player/shell/player_bookmarks.h"
#include "tests/common/test_env.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<TBookmark> Five()
{
    std::vector<TBookmark> v;
    for (int i = 1; i <= 5; ++i)
        v.emplace_back(QStringLiteral("B%1").arg(i), i * 1.5, QStringLiteral("0:00:0%1").arg(i),
                       QStringLiteral("Note%1").arg(i));
    return v;
}

QStringList Names(const std::vector<TBookmark> &v)
{
    QStringList out;
    for (const TBookmark &b : v)
        out.push_back(b.Name);
    return out;
}

class BookmarkManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const TBookmark &b : Five())
            dlg.AddRow(b, 1, 5);
        dlg.show();
        // The rows have no reliable place on screen until the window is exposed, and Check clicks
        // by position.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    }
    void Check(int row)
    {
        QTreeWidgetItem *it = dlg.lvBookmark->topLevelItem(row);
        const QRect r = dlg.lvBookmark->visualItemRect(it);
        // The check box sits at the row's left, after the indentation.
        QTest::mouseClick(dlg.lvBookmark->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 10, r.center().y()));
        ASSERT_EQ(it->checkState(0), Qt::Checked) << row;
    }
    // Presses btn from inside the modal loop, then returns ShowModal's result.
    int RunPressing(QPushButton *btn, const std::function<void()> &before = {})
    {
        // SetUp has already shown the dialog, so it is hidden first and ShowModal can show it
        // again as a modal one.
        dlg.hide();
        // The press is queued before ShowModal blocks. With dlg as context the timer is dropped if
        // the dialog is gone, and btn is copied into the closure.
        QTimer::singleShot(50, &dlg, [&, btn] {
            if (before)
                before();
            QTest::mouseClick(btn, Qt::LeftButton);
        });
        // The tests below expect 1 after OK and 2 after Cancel.
        return dlg.ShowModal();
    }
    TfrmModifyBookmark dlg;
};

TEST_F(BookmarkManager, RowsShowNameTimeAndNoteNumber)
{
    ASSERT_EQ(dlg.lvBookmark->topLevelItemCount(), 5);
    const QTreeWidgetItem *it = dlg.lvBookmark->topLevelItem(0);
    EXPECT_EQ(it->text(0), "B1");
    EXPECT_EQ(it->text(1), "0:00:01");
    // Built from the note number 1 and the count 5 that SetUp passes for each row.
    EXPECT_EQ(it->text(2), "1 / 5");
    EXPECT_EQ(dlg.size(), QSize(401, 255));
}

TEST_F(BookmarkManager, DeletingCheckedRowsKeepsTheOthersInOrder)
{
    QTest::mouseClick(dlg.btnDelete, Qt::LeftButton);  // nothing checked
    EXPECT_EQ(dlg.lvBookmark->topLevelItemCount(), 5);
    // Rows count from zero, so these two are B2 and B4. Checking them changes nothing yet; the
    // rows go when Delete is pressed.
    Check(1);
    Check(3);
    QTest::mouseClick(dlg.btnDelete, Qt::LeftButton);
    // The working list shrinks with the rows at once, before OK is pressed.
    EXPECT_EQ(dlg.tmpBookmarkList.size(), 3u);
    ASSERT_EQ(RunPressing(dlg.btnOk), 1);
    const std::vector<TBookmark> rows = dlg.Rows();
    EXPECT_EQ(Names(rows), (QStringList{"B1", "B3", "B5"}));
    // Compares the whole bookmark and not just its name: B3 must still have its own position, time
    // and note after the row above it is gone.
    EXPECT_EQ(rows[1], Five()[2]);

    // Select checks all the remaining rows, so the Delete that follows empties both the list and
    // its working copy.
    QTest::mouseClick(dlg.btnSelect, Qt::LeftButton);
    QTest::mouseClick(dlg.btnDelete, Qt::LeftButton);
    EXPECT_EQ(dlg.lvBookmark->topLevelItemCount(), 0);
    EXPECT_TRUE(dlg.tmpBookmarkList.empty());
}

TEST_F(BookmarkManager, RenameTakesTheTypedNameOnOkOnly)
{
    dlg.lvBookmark->setCurrentItem(dlg.lvBookmark->topLevelItem(2));
    const auto rename = [&] {
        QTest::mouseClick(dlg.btnModifyName, Qt::LeftButton);
        // The editor exists below the list just while a name is being edited, so finding it shows
        // that editing began.
        auto *editor = dlg.lvBookmark->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, QString(300, QLatin1Char('r')));
        QTest::keyClick(editor, Qt::Key_Return);
    };
    // Cancel does not undo the typed name inside the dialog: the OK run below types nothing and
    // still returns it. The result code tells the caller whether to take the rows.
    ASSERT_EQ(RunPressing(dlg.btnCancel, rename), 2);  // the caller then keeps its list
    ASSERT_EQ(RunPressing(dlg.btnOk), 1);
    const std::vector<TBookmark> rows = dlg.Rows();
    // Of the 300 letters typed, the name keeps 255.
    EXPECT_EQ(rows[2].Name, QString(255, u'r'));
    EXPECT_EQ(rows[2].MediaPos, 4.5);
    EXPECT_EQ(rows[0].Name, "B1");

    dlg.lvBookmark->clearSelection();
    // Both the selection and the current item are cleared, so no row is left that could be edited.
    dlg.lvBookmark->setCurrentItem(nullptr);
    QTest::mouseClick(dlg.btnModifyName, Qt::LeftButton);  // no selection: nothing edits
    EXPECT_EQ(dlg.lvBookmark->findChild<QLineEdit *>(), nullptr);
}

TEST(BookmarkRules, FormatSubstitutesPercentSOnly)
{
    struct Case {
        const char *format;
        const char *expected;
    };
    // The two values are used up from left to right, so the third "%s" stays as it is. Other
    // percent signs, even "%%" or one at the end, pass through unchanged.
    for (const Case c : {Case{"At %s. Continue from %s?", "At 0:12:34. Continue from 0:12:34?"},
                         Case{"%d %x %n %s%%", "%d %x %n 0:12:34%%"}, Case{"%s %s %s", "0:12:34 0:12:34 %s"},
                         Case{"100%", "100%"}, Case{"", ""}}) {
        EXPECT_EQ(player::FormatS(QString::fromUtf8(c.format), {"0:12:34", "0:12:34"}), QString::fromUtf8(c.expected))
            << c.format;
    }
}

TEST(BookmarkRules, PositionsAreMadeFitToPlay)
{
    struct Case {
        double pos, duration, usable;
    };
    // NaN and negative positions become 0, and a position past the end becomes the duration. A
    // duration of 0 sets no upper bound, so 12 stays 12, but infinity then has nothing to be cut
    // to and gives 0.
    for (const Case c : {Case{3.5, 10, 3.5}, Case{kNaN, 10, 0}, Case{-2, 10, 0}, Case{12, 10, 10}, Case{12, 0, 12},
                         Case{kInf, 10, 10}, Case{kInf, 0, 0}, Case{-kInf, 10, 0}}) {
        EXPECT_EQ(player::UsablePosition(c.pos, c.duration), c.usable) << c.pos << " " << c.duration;
    }
}

// A name that is not in the list gives 0, which no real note has because the first one is 1.
TEST(BookmarkRules, NoteNumbersCountFromOne)
{
    const QStringList notes{"N1.jpg", "N2.jpg", "N3.jpg", "N4.jpg", "N5.jpg"};
    EXPECT_EQ(player::NoteNumber(notes, "N1.jpg"), 1);
    EXPECT_EQ(player::NoteNumber(notes, "N5.jpg"), 5);
    EXPECT_EQ(player::NoteNumber(notes, "gone.jpg"), 0);
    EXPECT_EQ(player::NoteNumber({}, "N1.jpg"), 0);
}

TEST(BookmarkRules, ResumeQuestionFromViewTimeText)
{
    const QString format = "Stopped at %s. Continue from %s?";
    struct Case {
        const char *file;
        const char *question;
    };
    // 754.32 seconds are 12 minutes and 34.32 seconds, shown as 0:12:34. A decimal comma and a
    // line end are accepted. Text that is no number, a negative value and 0.4, less than a second,
    // lead to no question.
    for (const Case c : {Case{"754.32", "Stopped at 0:12:34. Continue from 0:12:34?"},
                         Case{"754,32\r\n", "Stopped at 0:12:34. Continue from 0:12:34?"}, Case{"0", ""},
                         Case{"0.4", ""}, Case{"-5", ""}, Case{"junk", ""}, Case{"", ""}}) {
        QTemporaryDir dir;
        QFile f(dir.filePath(player::ViewTimeFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.file);
        // Closed before reading, or the text could still sit in the file's buffer.
        f.close();
        const double pos = player::UsablePosition(player::ReadViewTime(dir.path() + "/"), 3600);
        EXPECT_EQ(player::ResumeQuestion(pos, format), QString::fromUtf8(c.question)) << c.file;
    }
    QTemporaryDir empty;
    // A folder without the file counts as position 0, the same as a lesson never started.
    EXPECT_EQ(player::ReadViewTime(empty.path() + "/"), 0);
    // Writing and parsing must give back exactly the same double, with no digits lost on the way.
    EXPECT_EQ(ParseViewTime(player::ViewTimeText(754.32).toStdString()), 754.32);
}

}  // namespace
