// The page list on a real board and work folder: deleting pages (their
// events, files and names), deleting all, moving a page by drop (also through
// save and open), the recording's limits, and the board's opening of it.
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/texts.h"
#include "platform/codepage.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/toolwindows/config_fixture.h"
#include "toolwindows/note_list.h"

namespace {

using namespace canvastest;
using configtest::TBoxAnswerer;

// Opaque colours, one per page, that differ by a full 255 in at least one channel. A page can thus
// be recognised by its colour after its number or file name has changed.
const std::array<QRgb, 5> Colours{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF};

// Adds five recognisable pages to the shown board. The copies in pages and caches keep the
// original order of names, against which tests compare NoteList and CacheNoteList after a deletion
// or move.
class NoteListTest : public ShownBoard {
protected:
    // Five pages, page i in Colours[i] (page file and cached rendering), all cached.
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        // The board already has its first page, so only the other four need a LoadNote. It has to
        // come before the fill, because both NoteList[i] and MemBMP must belong to page i.
        for (int i = 0; i < 5; ++i) {
            if (i > 0)
                c->LoadNote(1);
            QImage page(c->MemBMP.size(), QImage::Format_RGB32);
            page.fill(Colours[size_t(i)]);
            ASSERT_TRUE(page.save(WorkDir + NoteList[i], "BMP"));
            c->MemBMP.fill(Colours[size_t(i)]);
        }
        // The loop ends on page 5 without moving on, so its rendering is put into the cache
        // explicitly.
        c->MemBmpToCache(5);
        ASSERT_EQ(NoteList.size(), 5);
        ASSERT_EQ(CacheNoteList.size(), 5);
        pages = NoteList;
        caches = CacheNoteList;
        // Building the pages counts as a change; clearing the flag lets a test see whether the
        // list itself modified the document.
        DocState.Modified = false;
    }
    // The colour in the middle of item i's thumbnail.
    static QRgb ThumbColour(const TfrmNoteList &d, int i)
    {
        return d.lv1->item(i)->icon().pixmap(320, 240).toImage().pixel(160, 120);
    }
    static void Select(TfrmNoteList &d, std::initializer_list<int> rows)
    {
        // Without this, rows from an earlier call would stay selected and be deleted or moved too.
        d.lv1->clearSelection();
        for (int r : rows)
            d.lv1->item(r)->setSelected(true);
    }
    static QStringList Captions(const TfrmNoteList &d)
    {
        QStringList out;
        for (int i = 0; i < d.lv1->count(); ++i)
            out << d.lv1->item(i)->text();
        return out;
    }
    QRgb BoardColour() const { return c->MemBMP.pixel(c->MemBMP.width() / 2, c->MemBMP.height() / 2); }
    // A drop of the selected page on item Target.
    static void DropOn(TfrmNoteList &d, int Target)
    {
        // The list has to be shown and its events handled first, so that the items are laid out
        // and visualItemRect gives a usable drop point. The handler is then called directly,
        // without a real drag.
        d.show();
        QApplication::processEvents();
        d.lv1DragDrop(d.lv1->visualItemRect(d.lv1->item(Target)).center());
    }

    QStringList pages, caches;
};

TEST_F(NoteListTest, ListShowsEveryPageFramedInPageOrder)
{
    TfrmNoteList d(c->NoteListHost());
    ASSERT_EQ(d.lv1->count(), 5);
    // A new list writes the captions without a blank; after a deletion the renumbering writes them
    // with one, as in "Note 1".
    EXPECT_EQ(Captions(d), (QStringList{"Note1", "Note2", "Note3", "Note4", "Note5"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ThumbColour(d, i), Colours[size_t(i)]) << i;
    const QImage thumb = d.lv1->item(0)->icon().pixmap(320, 240).toImage();
    // The thumbnail has a black frame one pixel wide: the corners (0, 0) and (319, 239) are black
    // and (1, 1) already shows the page.
    EXPECT_EQ(thumb.pixel(0, 0), 0xFF000000);
    EXPECT_EQ(thumb.pixel(319, 239), 0xFF000000);
    EXPECT_EQ(thumb.pixel(1, 1), Colours[0]);
}

TEST_F(NoteListTest, DeletingPagesTwoAndThreeClearsTheirEventsFilesAndRenumbers)
{
    // A master of every page in every slot.
    for (int slot = 0; slot < SlotCount; ++slot)
        for (const QString &p : pages)
            NewEventMaster(slot, ekFillRect, 0, scrivo::cp::ToAnsi(p), 1, 0, 0);
    TfrmNoteList d(c->NoteListHost());
    Select(d, {1, 2});
    // Selecting rows in code is no click, so the handler is called to make the list remember the
    // clicked page.
    d.lv1Click();
    // The answer has to be in place before the button handler runs, since the handler waits for
    // the message box.
    TBoxAnswerer box({QMessageBox::Yes});
    d.btnDelClick();
    EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 122)});

    for (int slot = 0; slot < SlotCount; ++slot)
        for (const TEventMaster *em : EMList[slot]) {
            // Event masters hold the page name in the ANSI code page and without extension, so
            // both are converted back before comparing with NoteList.
            const QString page = scrivo::cp::FromAnsi(em->NoteName) + ".bmp";
            const bool gone = page == pages[1] || page == pages[2];
            // Masters of deleted pages stay in their slot and only get the kind ekNone, which
            // leaves the positions of the others unchanged. The comparison works both ways:
            // masters of kept pages must not be cleared.
            EXPECT_EQ(em->Kind == ekNone, gone) << slot << " " << page.toStdString();
        }
    for (int i : {1, 2}) {
        EXPECT_FALSE(QFile::exists(WorkDir + pages[i])) << i;
        EXPECT_FALSE(QFile::exists(CacheDir + caches[i])) << i;
    }
    for (int i : {0, 3, 4}) {
        EXPECT_TRUE(QFile::exists(WorkDir + pages[i])) << i;
        EXPECT_TRUE(QFile::exists(CacheDir + caches[i])) << i;
    }
    // Page names and cache names are parallel lists and must lose the same entries.
    EXPECT_EQ(NoteList, (QStringList{pages[0], pages[3], pages[4]}));
    EXPECT_EQ(CacheNoteList, (QStringList{caches[0], caches[3], caches[4]}));
    EXPECT_EQ(Captions(d), (QStringList{"Note 1", "Note 2", "Note 3"}));
    EXPECT_EQ(ThumbColour(d, 1), Colours[3]);  // the items keep their images
    EXPECT_TRUE(DocState.Modified);
    EXPECT_TRUE(c->mnuSave->isEnabled());

    // The clicked page (2) went: the page now in its place becomes current.
    d.FormClose();
    // The board follows when the list closes. Pages 2 and 3 are gone, so number 2 is now the
    // former page 4, with Colours[3].
    EXPECT_EQ(c->CurrNote(), 2);
    EXPECT_EQ(BoardColour(), Colours[3]);
}

TEST_F(NoteListTest, DeletingTheClickedLastPageMakesTheNewLastPageCurrent)
{
    TfrmNoteList d(c->NoteListHost());
    Select(d, {4});
    d.lv1Click();
    TBoxAnswerer box({QMessageBox::Yes});
    d.btnDelClick();
    d.FormClose();
    // Number 5 no longer exists after the deletion, so the current page falls back to the new last
    // one, 4.
    EXPECT_EQ(c->CurrNote(), 4);
    EXPECT_EQ(BoardColour(), Colours[3]);
}

TEST_F(NoteListTest, NothingSelectedOrNoToTheQuestionChangesNothing)
{
    TfrmNoteList d(c->NoteListHost());
    {
        // The block ends this answerer before the next one is created, so each collects only its
        // own messages.
        TBoxAnswerer box;
        d.btnDelClick();
        EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 123)});
    }
    Select(d, {1});
    TBoxAnswerer box({QMessageBox::No});
    d.btnDelClick();
    EXPECT_EQ(NoteList, pages);
    EXPECT_EQ(d.lv1->count(), 5);
    EXPECT_TRUE(QFile::exists(WorkDir + pages[1]));
    // The flag was cleared in SetUp, so a refused deletion must not mark the document as changed.
    EXPECT_FALSE(DocState.Modified);
}

TEST_F(NoteListTest, AllPagesSelectedAsksDeleteAllAndYesStartsANewDocument)
{
    TfrmNoteList d(c->NoteListHost());
    d.lv1->selectAll();
    {
        TBoxAnswerer box({QMessageBox::No});
        d.btnDelClick();
        // With all pages selected the question is text 131 instead of 122, the one for a partial
        // deletion.
        EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 131)});
        EXPECT_EQ(NoteList, pages);
    }
    TBoxAnswerer box({QMessageBox::Yes});
    d.btnDelClick();
    EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 131)});
    ASSERT_EQ(NoteList.size(), 1);
    // The remaining page is a fresh one with a new name, not one of the five kept back.
    EXPECT_FALSE(pages.contains(NoteList[0]));
    EXPECT_EQ(c->CurrNote(), 1);
}

TEST_F(NoteListTest, DroppingPageOneOnFourGivesTheNewOrderAlsoAfterSaveAndOpen)
{
    {
        TfrmNoteList d(c->NoteListHost());
        Select(d, {0});
        TBoxAnswerer box({QMessageBox::Yes});
        DropOn(d, 3);
        EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 146)});
        // The dragged page takes the place of its target: page 1 goes to position 4, and pages 2,
        // 3 and 4 move up by one. Page 5 is not affected.
        EXPECT_EQ(NoteList, (QStringList{pages[1], pages[2], pages[3], pages[0], pages[4]}));
        EXPECT_EQ(CacheNoteList, (QStringList{caches[1], caches[2], caches[3], caches[0], caches[4]}));
        EXPECT_EQ(ThumbColour(d, 3), Colours[0]);
        EXPECT_TRUE(d.lv1->item(3)->isSelected());
        EXPECT_TRUE(DocState.Modified);
    }
    QTemporaryDir out;
    const QString path = out.filePath("moved.vpj");
    // Saving, clearing and opening again shows that the new order is part of the project, not just
    // of the lists in memory.
    ASSERT_TRUE(c->SaveDoc(path, 0));
    c->PrepareNew({});
    ASSERT_TRUE(c->OpenProject(path));
    ASSERT_EQ(NoteList.size(), 5);
    // Entry i is the original index of the page now at position i.
    const std::array<int, 5> order{1, 2, 3, 0, 4};
    for (int i = 0; i < 5; ++i) {
        const QImage page(WorkDir + NoteList[i]);
        const QColor got = page.pixelColor(page.width() / 2, page.height() / 2);
        const QColor want = QColor::fromRgb(Colours[size_t(order[size_t(i)])]);
        // Sums the differences of the three channels. A limit of 30 allows small colour changes
        // from saving, while two different page colours are at least 255 apart.
        EXPECT_LT(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                      + std::abs(got.blue() - want.blue()),
                  30)
            << i;
    }
}

TEST_F(NoteListTest, DroppingOnItselfOrNoAnswerKeepsTheOrder)
{
    TfrmNoteList d(c->NoteListHost());
    Select(d, {2});
    TBoxAnswerer box({QMessageBox::No});
    DropOn(d, 2);
    // Dropping a page on itself is ignored before any question is asked, so the No is still unused
    // for the real drop below.
    EXPECT_TRUE(box.Texts.isEmpty());
    EXPECT_FALSE(d.lv1DragOver(d.lv1->visualItemRect(d.lv1->item(2)).center()));
    EXPECT_TRUE(d.lv1DragOver(d.lv1->visualItemRect(d.lv1->item(1)).center()));
    DropOn(d, 1);
    EXPECT_EQ(box.Texts, QStringList{LangText("Messages", 146)});
    EXPECT_EQ(NoteList, pages);
}

TEST_F(NoteListTest, WhileRecordingNoPageIsDeletedOrMovedButADoubleClickStillJumps)
{
    TNoteListHost host = c->NoteListHost();
    // Only the copy of the host reports a recording; the board itself is not recording. This
    // limits the test to what the list does with the state.
    host.RecState = [] { return rcRecording; };
    TfrmNoteList d(host);
    Select(d, {0});
    // Two Yes answers are ready, so if a question did appear, the page would really be deleted or
    // moved and the checks below would fail.
    TBoxAnswerer box({QMessageBox::Yes, QMessageBox::Yes});
    d.btnDelClick();
    EXPECT_FALSE(d.lv1DragOver(d.lv1->visualItemRect(d.lv1->item(3)).center()));
    DropOn(d, 3);
    EXPECT_TRUE(box.Texts.isEmpty());
    EXPECT_EQ(NoteList, pages);
    EXPECT_TRUE(QFile::exists(WorkDir + pages[0]));
    Select(d, {2});
    d.lv1DblClick();
    EXPECT_EQ(c->CurrNote(), 3);
}

TEST_F(NoteListTest, BoardOpensTheListAndShowsTheDoubleClickedPage)
{
    for (const TRecState state : {rcNone, rcRecording}) {
        c->SetRecState(state);
        // The second round needs another target than the first, or the double click would not
        // change the page.
        const int target = state == rcNone ? 3 : 2;
        // The number of events before the jump is also the index of the one the jump adds.
        const int changes = EMList[0].Count();
        bool seen = false;
        // The click on the page list button returns only when the list is closed. The timer is
        // therefore started first and runs while the list is open, where it finds the window and
        // double-clicks in it.
        QTimer::singleShot(50, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TfrmNoteList *>(w); d && d->isVisible()) {
                    seen = true;
                    EXPECT_EQ(d->btnDel->isVisible(), state != rcRecording);
                    Select(*d, {target - 1});
                    d->lv1DblClick();
                }
        });
        c->btnPaperListClick(nullptr);
        EXPECT_TRUE(seen) << state;
        EXPECT_EQ(c->CurrNote(), target) << state;
        EXPECT_EQ(BoardColour(), Colours[size_t(target - 1)]) << state;
        // One jump records exactly one page change event, whether a recording runs or not.
        ASSERT_EQ(EMList[0].Count(), changes + 1) << state;
        EXPECT_EQ(EMList[0][changes]->Kind, ekNoteChange);
        EXPECT_EQ(scrivo::cp::FromAnsi(EMList[0][changes]->NoteName) + ".bmp", pages[size_t(target - 1)]);
    }
    c->SetRecState(rcNone);
}

TEST_F(NoteListTest, AnUnreadablePageImageKeepsTheListClosedAndChangesNothing)
{
    // The cached rendering of page 2 is removed, so its thumbnail cannot be loaded.
    ASSERT_TRUE(QFile::remove(CacheDir + caches[1]));
    bool seen = false;
    // If the list opened after all, this would close it, so that the test fails instead of waiting
    // forever.
    QTimer::singleShot(50, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TfrmNoteList *>(w); d && d->isVisible()) {
                seen = true;
                d->close();
            }
    });
    c->btnPaperListClick(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(seen);
    // No override cursor may be left behind when opening is given up.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(NoteList, pages);
    EXPECT_EQ(c->CurrNote(), 5);
}

}  // namespace
