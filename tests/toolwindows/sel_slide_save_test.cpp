// The save-pages dialog's checks in order, with answers given to its
// message box, against real folders and files.
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "foundation/texts.h"
#include "tests/common/test_env.h"
#include "toolwindows/sel_slide_save.h"

namespace {

// Puts the save-pages dialog through a table of folders, names and formats and checks which
// messages appear, in what order, and whether OK is accepted. Each case gets a fresh temporary
// folder holding its existing files. The dialog's DisplayMsg is replaced by a function that
// records each message through KeyOf and returns the scripted answers, so no real box opens. A
// second test covers what the edits accept from the keyboard and how page numbers enter file
// names.
struct TCase {
    const char *what;
    QStringList existing;  // files made in the folder first
    QString folder;        // "$" stands for the temporary folder
    QString name;
    const char *format;  // "jpg", "png", "bmp", "pdf"
    bool all;
    QList<int> answers;   // to questions in turn: 6 Yes, 7 No
    QList<int> messages;  // message keys shown, in order
    int result;           // ModalResult after OK
    QString folderAfter;  // the folder edit afterwards ("$" as above)
};

// Finds the message key by comparing the shown text with the language table's text for each
// expected key. Any other text gives -1, so an unexpected message shows up as a mismatch in the
// recorded list.
int KeyOf(const QString &text)
{
    for (const int k : {105, 110, 111, 112})
        if (text == LangText("Messages", k))
            return k;
    return -1;
}

TEST(SelSlideSave, ChecksInOrder)
{
    testenv::isolateHome();
    // With three pages, saving all as \"a\" in PNG concerns a001 to a003. An existing a004.png
    // therefore raises no question, and a001 and a003 raise one each. For PDF the pages end up in
    // a single a.pdf, so a001.pdf is ignored.
    const QList<TCase> cases = {
        {"empty name", {}, "$", "", "jpg", false, {}, {110}, 0, "$"},
        {"empty folder", {}, "", "a", "jpg", false, {}, {110}, 0, ""},
        {"trailing separator removed", {}, "$/", "a", "png", false, {}, {}, 1, "$"},
        {"root folder kept", {}, "/", "zz-none", "png", false, {}, {}, 1, "/"},
        {"name with a folder part", {}, "$", "../x", "png", false, {}, {112}, 0, "$"},
        {"pasted dot name", {}, "$", "..", "png", false, {}, {112}, 0, "$"},
        {"missing folder, No", {}, "$/new", "a", "jpg", false, {7}, {111}, 0, "$/new"},
        {"missing folder, Yes creates it", {}, "$/new/deeper", "a", "jpg", false, {6}, {111}, 1, "$/new/deeper"},
        {"folder cannot be made", {"file"}, "$/file/sub", "a", "jpg", false, {6}, {111, 112}, 0, "$/file/sub"},
        {"current page exists, No", {"a.jpg"}, "$", "a", "jpg", false, {7}, {105}, 0, "$"},
        {"current page exists, Yes", {"a.bmp"}, "$", "a", "bmp", false, {6}, {105}, 1, "$"},
        {"other format does not ask", {"a.jpg"}, "$", "a", "png", false, {}, {}, 1, "$"},
        {"all pages: each numbered file",
         {"a001.png", "a003.png", "a004.png"},
         "$",
         "a",
         "png",
         true,
         {6, 6},
         {105, 105},
         1,
         "$"},
        {"all pages: No on the second stops",
         {"a001.png", "a003.png"},
         "$",
         "a",
         "png",
         true,
         {6, 7},
         {105, 105},
         0,
         "$"},
        {"PDF of all checks the joined file only", {"a001.pdf", "a.pdf"}, "$", "a", "pdf", true, {7}, {105}, 0, "$"},
        {"PDF of all, no joined file", {"a001.pdf", "a001.png"}, "$", "a", "pdf", true, {}, {}, 1, "$"},
    };
    for (const TCase &c : cases) {
        QTemporaryDir dir;
        for (const QString &f : c.existing) {
            QFile file(dir.filePath(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Takes its text by value, so the replacement leaves the table entry untouched and the
        // same entry can be expanded again for the final comparison.
        const auto sub = [&dir](QString s) { return s.replace(QLatin1Char('$'), dir.path()); };
        TfrmSelSlideSave dlg;
        dlg.PageCount = 3;
        QList<int> shown;
        QList<int> answers = c.answers;
        dlg.DisplayMsg = [&](const QString &text, int, int buttons) {
            shown << KeyOf(text);
            // A box with button set 4 is a question. When the scripted answers run out it gets 7
            // (No), so an extra question cannot lead to a save, and its key still lands in the
            // list. Other boxes get 1.
            return buttons == 4 ? (answers.isEmpty() ? 7 : answers.takeFirst()) : 1;
        };
        // setText sends no key events, so names such as \"..\" get past the keyboard filter and
        // reach the checks behind OK, as pasted text would.
        dlg.edtFolderName->setText(sub(c.folder));
        dlg.edtFileName->setText(c.name);
        const QString fmt = QString::fromLatin1(c.format);
        (fmt == "jpg" ? dlg.rbJpg : fmt == "png" ? dlg.rbPng : fmt == "bmp" ? dlg.rbBmp : dlg.rbPdf)->setChecked(true);
        (c.all ? dlg.gbEntireSlide : dlg.gbCurrSlide)->setChecked(true);
        dlg.btnOk->click();
        EXPECT_EQ(shown, c.messages) << c.what;
        EXPECT_EQ(dlg.ModalResult, c.result) << c.what;
        EXPECT_EQ(dlg.edtFolderName->text(), sub(c.folderAfter)) << c.what;
        // A leftover answer means the dialog asked fewer questions than the case expects.
        EXPECT_TRUE(answers.isEmpty()) << c.what;
    }
}

TEST(SelSlideSave, DotIsRefusedInTheNameOnly)
{
    testenv::isolateHome();
    TfrmSelSlideSave dlg;
    dlg.edtFileName->clear();
    dlg.edtFolderName->clear();
    // Real key events are needed here, since the dot is refused while typing.
    QTest::keyClicks(dlg.edtFileName, "a.b");
    QTest::keyClicks(dlg.edtFolderName, "/x.y");
    EXPECT_EQ(dlg.edtFileName->text(), "ab");
    EXPECT_EQ(dlg.edtFolderName->text(), "/x.y");
    // The number is padded to at least three digits and never cut: 7 gives 007, 1000 stays 1000.
    EXPECT_EQ(TfrmSelSlideSave::PageFileName("/n/lesson", 7, ".png"), "/n/lesson007.png");
    EXPECT_EQ(TfrmSelSlideSave::PageFileName("/n/lesson", 1000, ".png"), "/n/lesson1000.png");
}

}  // namespace
