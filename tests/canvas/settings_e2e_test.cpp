// The settings command on a shown board: the real dialog filled, its controls
// pressed, OK or Cancel, then the board and Config.ini after the close.
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "canvas/settings_exchange.h"
#include "foundation/sysutils.h"
#include "foundation/texts.h"
#include "platform/ini_file.h"
#include "tests/canvas/canvas_fixture.h"
#include "toolwindows/config_dialog.h"
#include "toolwindows/progress.h"
#include "toolwindows/window_utils.h"

namespace {

using namespace canvastest;

// Finds the settings dialog only while it is visible and gives null otherwise. The poll in
// RunSettings calls it again and again, so a null result simply means waiting for the next tick.
TfrmConfig *ShownDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfrmConfig *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Counts hidden dialogs and child widgets too, as it walks allWidgets and not just the top-level
// ones. A dialog that was closed but never freed therefore still counts, and 0 means it is really
// gone.
int LiveDialogs()
{
    int n = 0;
    // The comparison yields 0 or 1, so each dialog adds one to the count.
    for (QWidget *w : QApplication::allWidgets())
        n += qobject_cast<TfrmConfig *>(w) != nullptr;
    return n;
}

// Brings the tab holding w to the front, as the user would before using it.
void ShowTabOf(TfrmConfig &d, QWidget *w)
{
    // isAncestorOf also holds for controls nested in group boxes on the page. A control outside
    // every page matches nothing and leaves the current tab as it is.
    for (int i = 0; i < d.PageControl1->count(); ++i)
        if (d.PageControl1->widget(i)->isAncestorOf(w))
            d.PageControl1->setCurrentIndex(i);
    // Lets the page switch take effect before the caller sends keys or clicks to a control on the
    // new page.
    QApplication::processEvents();
}

// Check boxes and radio buttons by the space bar (a click at their centre
// may miss the box), other buttons by the mouse.
void Click(TfrmConfig &d, QAbstractButton *b)
{
    ShowTabOf(d, b);
    // Space toggles a check box and selects a radio button. Pressing Click twice on a check box
    // therefore brings it back to its first state, which the tool position case relies on.
    if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b))
        QTest::keyClick(b, Qt::Key_Space);
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

// The row chosen with the keyboard (Home, then Down).
void ChooseRow(TfrmConfig &d, QComboBox *cb, int row)
{
    // Starting from Home makes the result independent of the row shown before: row 3 is Home and
    // three Downs, and row 0 is Home alone. A row past the end would stop at the last one without
    // an error.
    ShowTabOf(d, cb);
    QTest::keyClick(cb, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(cb, Qt::Key_Down);
}

// The edit's text replaced by typing.
void Type(TfrmConfig &d, QLineEdit *e, const QString &text)
{
    // The old text is removed from its end, one Backspace a character. The count is taken once,
    // before the first key, so the shrinking text does not shorten the loop. An empty text types
    // nothing and leaves the edit blank.
    ShowTabOf(d, e);
    QTest::keyClick(e, Qt::Key_End);
    for (qsizetype n = e->text().size(); n > 0; --n)
        QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

// Sends a single key to a control after showing its tab. The tests use it for sliders, where Home
// and End reach the two ends of the range, and for the pen width boxes, where Up and Down move by
// one.
void Key(TfrmConfig &d, QWidget *w, Qt::Key key)
{
    ShowTabOf(d, w);
    QTest::keyClick(w, key);
}

using Act = std::function<void(TfrmConfig &)>;

// The volume warnings of a machine without sound devices.
bool VolumeWarning(const QString &text)
{
    // Compares with the texts from the language table rather than with fixed English, so the
    // filter holds in whatever language the board is running.
    return text == LangText("Messages", 147) || text == LangText("Messages", 148);
}

// Runs the settings command: act on the shown dialog, then OK or Cancel.
// Message boxes met on the way are answered (Yes where asked); their texts
// are returned, one a line, but the volume warnings.
std::string RunSettings(TfrmCanvas *c, const Act &act, bool ok = true)
{
    QStringList boxes;
    // acted stays true once act has been started, so act runs once for each command. acting is
    // true only during the call. Together they let a later tick tell a refused OK from an act that
    // is still at work.
    bool acted = false, acting = false;
    // Two timers: a timer does not fire again while its own slot waits in a
    // box opened by act.
    QTimer boxPoll, poll;
    QObject::connect(&boxPoll, &QTimer::timeout, [&] {
        // This poll works on its own while act waits in a message box, so a box opened by a click
        // inside act is answered and act can go on.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Volume warnings are still answered below but not recorded, so a test that expects no
            // boxes also passes on a machine without sound devices.
            if (!VolumeWarning(box->text()))
                boxes << box->text();
            // A box without a Yes button gives null here and is closed instead. Leaving it open
            // would block the command for good.
            if (QAbstractButton *yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->close();
        }
    });
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmConfig *d = ShownDialog();
        // Waits until the dialog itself is the active modal window. With a message box above it
        // the clicks would not reach the dialog, so the tick is skipped and boxPoll deals with the
        // box first.
        if (!d || acting || QApplication::activeModalWidget() != d)
            return;
        if (acted) {  // OK was refused: leave
            QTest::mouseClick(d->btnCancel, Qt::LeftButton);
            return;
        }
        acted = acting = true;
        act(*d);
        acting = false;
        // Act may have closed the dialog by one of its own clicks, and then there is no button
        // left to press.
        if (d->isVisible())
            QTest::mouseClick(ok ? d->btnOk : d->btnCancel, Qt::LeftButton);
    });
    // Both timers must run before the command starts, because the command does not come back until
    // the dialog is closed.
    boxPoll.start(20);
    poll.start(20);
    // The timers fire from the event loop that runs inside this call. Their slots hold references
    // to the locals above, which stay alive until it returns.
    c->mnuConfigClick();
    return boxes.join('\n').toStdString();
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty array, so a missing Config.ini shows up as a
    // failed comparison in the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// home is the folder returned by PrepareHome for the current run; a path kept from an earlier run
// would read another run's file.
QString IniPath(const QString &home) { return home + "/Documents/Scrivo/Config.ini"; }

// Saves a picture of 40 by 30 pixels in a single colour and returns its path. The suffix of name
// picks the file format, and the plain colour lets a test recognise the picture from one pixel.
QString Picture(const QString &home, const QString &name, QColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = home + "/" + name;
    img.save(path);
    return path;
}

void WriteServerList(const QByteArray &bytes)
{
    const QString path = ServerListPath();
    // Opening a file for writing does not create its folder, so the folder has to be made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// The table keeps red in the lowest byte, then green, then blue. An entry of 0x00FF8040 would give
// red 0x40, green 0x80 and blue 0xFF. The index is not checked, so it must lie within the table.
QColor NoteColorAt(int index)
{
    const uint32_t c = NoteColorTable[size_t(index)];
    return {int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}

// A Config.ini with every key off its default; the folders and pictures it
// names exist, so the dialog accepts OK.
QByteArray OffDefaultIni(const QString &home)
{
    QDir().mkpath(home + "/Lessons");
    QDir().mkpath(home + "/Recordings");
    const QString logo = Picture(home, "logo.png", Qt::blue);
    const QString bg = Picture(home, "bg.png", Qt::green);
    // The three-argument arg fills %1, %2 and %3 in one pass, so a percent sign inside a path is
    // not taken for another placeholder. %1 stands in several places and is replaced in each.
    return QStringLiteral(
               "[Position]\r\nFloatingX=300\r\nFloatingY=200\r\nUseDual=1\r\n"
               "[Gallery]\r\nUser=A;B\r\n"
               "[Folder]\r\nDocFolder=%1/Lessons\r\nSaveNote=%1/Saved\r\n"
               "[Record]\r\nFolder=%1/Recordings\r\nNameing=1\r\nName=Week 3\r\nContentsType=1\r\n"
               "VideoDevice=2\r\nInputType=1\r\nVideoProfile=Mine.prx\r\nAudioDevice=3\r\n"
               "AudioProfile=MineToo.prx\r\nVideoPos=1\r\nUseDVAudio=1\r\n"
               "[Note]\r\nColor=4\r\nLogoFile=%2\r\nLogoPos=3\r\nLogoTrans=100\r\nBGFile=%3\r\nBGTrans=60\r\n"
               "[Pen]\r\nColor=5\r\nWidth=3\r\nFPenWidth1=2\r\nFPenWidth2=4\r\nFPenWidth3=6\r\nFPenWidth4=9\r\n"
               "EraserSize=50\r\nMultiInputMode=0\r\n"
               "[Option]\r\nEraser=0\r\nRecord=0\r\nUsePenOnlyDrawing=1\r\nShowCursor=0\r\nToolPos=2\r\n"
               "RememberToolPos=0\r\nShowImportMsg=0\r\nMultiPen=0\r\nLanguage=1031\r\nGestureMode=1\r\n"
               "[Upload]\r\nServerIP=10.1.2.3\r\nServerPort=8080\r\nSaveID=1\r\nSavedID=teacher\r\n"
               "[UpdateServer]\r\nUseDefaultServer=0\r\nServerIndex=-1\r\n")
        .arg(home, logo, bg)
        .toUtf8();
}

// Config.ini after a board is started on ini, optionally used, and closed.
QByteArray CloseWritten(const QByteArray &ini, const std::function<void(TfrmCanvas *)> &use = {})
{
    const QString home = PrepareHome(ini);
    TfrmCanvas *c = StartBoard();
    if (use)
        use(c);
    // The file is read only after the close and after the forms are destroyed, so it holds
    // whatever closing the board wrote. Destroying the forms also clears the way for the next
    // StartBoard in the same test.
    EXPECT_TRUE(c->close());
    DestroyForms();
    return ReadAll(IniPath(home));
}

TEST(SettingsDialog, UntouchedOkLeavesEveryOffDefaultKey)
{
    // The text is built once and used for both runs, so both name the same folders and pictures
    // and their results can be compared byte for byte.
    const QByteArray ini = OffDefaultIni(testenv::isolateHome());
    // The run without the dialog is the yardstick. Anything a plain close rewrites by itself
    // appears in both results and is not blamed on OK.
    const QByteArray plain = CloseWritten(ini);
    const QByteArray afterOk = CloseWritten(ini,
                                            [](TfrmCanvas *c) { EXPECT_EQ(RunSettings(c, [](TfrmConfig &) {}), ""); });
    // The fixture survives a plain close off its defaults...
    for (const char *line : {"ContentsType=1", "VideoDevice=2", "InputType=1", "AudioDevice=3", "VideoPos=1", "Color=4",
                             "LogoPos=3", "LogoTrans=100", "BGTrans=60", "FPenWidth4=9", "Language=1031",
                             "ServerPort=8080", "UseDefaultServer=0", "Eraser=0"})
        EXPECT_TRUE(plain.contains(QByteArray(line) + "\r\n")) << line;
    // ...and OK on the untouched dialog changes none of it, but the -1 index.
    QByteArray expected = plain;
    // With -1 in the file the dialog shows row 0 and stores that row when it opens, so this one
    // key differs even though nothing was touched.
    expected.replace("ServerIndex=-1", "ServerIndex=0");
    EXPECT_EQ(afterOk, expected);
}

TEST(SettingsDialog, CancelKeepsEverythingButTheServerIndex)
{
    const QString home0 = testenv::isolateHome();
    const QByteArray ini = OffDefaultIni(home0);
    const QByteArray plain = CloseWritten(ini);
    const QByteArray afterCancel = CloseWritten(ini, [](TfrmCanvas *c) {
        WriteServerList("http://a/;First\r\nhttp://b/;Second\r\n");
        // The centre pixel of the page is kept from before the command, so a recolouring by the
        // note colour chosen below would be noticed.
        const QPoint centre = c->MemBMP.rect().center();
        const QColor page = c->MemBMP.pixelColor(centre);
        // The board is zoomed on purpose: the scale read inside the dialog must be 1, which shows
        // that the command puts the zoom back before the dialog appears.
        c->SetZoom(5);
        const TToolPosition position = c->ToolPosition();
        float scaleShown = 0;
        // Starts at -2 because -1 is what a combo box reports for no selection. If act never ran,
        // the value could not be mistaken for a real answer.
        int rowShown = -2;
        QString aliasShown;
        RunSettings(
            c,
            [&](TfrmConfig &d) {
                scaleShown = c->BGScale();
                rowShown = d.cbServerList->currentIndex();
                aliasShown = d.cbServerList->currentText();
                EXPECT_EQ(Info.UpdateServerIndex, 0);  // stored as soon as the dialog opens
                // From here on, controls of several kinds are changed and then dropped by Cancel:
                // a list, a slider, a radio button, a check box and an edit. A value that slipped
                // through to the record would show in Config.ini after the close.
                ChooseRow(d, d.cbNoteColor, 1);
                Key(d, d.tbLogoTrans, Qt::Key_Home);
                Click(d, d.rbBottom);
                Click(d, d.chkConfirmEraser);
                Type(d, d.edtServerPort, "21");
                ChooseRow(d, d.cbLanguage, 2);
            },
            false);
        EXPECT_EQ(scaleShown, 1.0f);
        EXPECT_EQ(rowShown, 0);
        EXPECT_EQ(aliasShown, "First");
        EXPECT_EQ(c->ToolPosition(), position);
        EXPECT_EQ(c->MemBMP.pixelColor(centre), page);
        // Cancel does not bring back the -1, since the index was stored on opening and not by OK.
        // The expected file below therefore differs from the plain one in that key.
        EXPECT_EQ(Info.UpdateServerIndex, 0);
    });
    QByteArray expected = plain;
    expected.replace("ServerIndex=-1", "ServerIndex=0");
    EXPECT_EQ(afterCancel, expected);
}

// One row of the table test. The values in keys are plain pointers, so the text behind them must
// outlive the table.
struct ControlCase {
    const char *name;
    QByteArray ini;  // Config.ini before (empty: none)
    Act act;
    std::vector<std::array<const char *, 3>> keys;  // section, key, value after the close
    std::function<void(TfrmCanvas *)> atOnce = {};  // checked right after OK
};

// Each case gets a fresh home and a fresh board, works its controls, closes with OK and then reads
// the keys back from the file. A case thus cannot lean on settings left by the one before it.
TEST(SettingsDialog, EachControlReachesConfigIni)
{
    const QString pictures = testenv::isolateHome();
    const QString logo = Picture(pictures, "logo.png", Qt::blue);
    const QString bg = Picture(pictures, "bg.jpg", Qt::green);
    QDir().mkpath(pictures + "/rec");
    // These arrays are named locals because the table keeps only their constData pointers.
    // Temporaries would be gone before the loop reads them.
    const QByteArray logoUtf8 = logo.toUtf8(), bgUtf8 = bg.toUtf8(), recUtf8 = (pictures + "/rec").toUtf8();
    const ControlCase cases[] = {
        {"pen widths",
         {},
         [](TfrmConfig &d) {
             // One Up takes the first width from 1 to 2 and one Down takes the fourth from 10 to
             // 9. The second is not touched and must keep its 3, which shows that the boxes are
             // not mixed up.
             Key(d, d.udFPenWidth[0], Qt::Key_Up);
             Key(d, d.udFPenWidth[3], Qt::Key_Down);
         },
         {{"Pen", "FPenWidth1", "2"}, {"Pen", "FPenWidth2", "3"}, {"Pen", "FPenWidth4", "9"}}},
        {"note colour",
         {},
         [](TfrmConfig &d) { ChooseRow(d, d.cbNoteColor, 3); },
         {{"Note", "Color", "3"}},
         [](TfrmCanvas *c) {
             // Looks at the board bitmap before the close, so the page must have been repainted by
             // OK itself and not merely on the next start.
             const QPoint p = c->MemBMP.rect().center();
             EXPECT_EQ(c->MemBMP.pixelColor(p), NoteColorAt(3));
         }},
        {"logo file, position and opacity",
         {},
         [&](TfrmConfig &d) {
             Type(d, d.edtLogoFile, logo);
             // The buttons count from 0 but the stored position counts from 1, so button 0 is
             // written as LogoPos=1.
             Click(d, d.btnLogoPos[0]);
             Key(d, d.tbLogoTrans, Qt::Key_End);
         },
         {{"Note", "LogoFile", logoUtf8.constData()}, {"Note", "LogoPos", "1"}, {"Note", "LogoTrans", "255"}},
         [](TfrmCanvas *c) {
             // The point lies inside a logo of 40 by 30 pixels placed near the corner. Opacity was
             // moved to its end, 255, so the blue is expected unmixed with the page colour.
             EXPECT_EQ(c->MemBMP.pixelColor(12, 12), QColor(Qt::blue));  // the logo at the top left
         }},
        {"background file and opacity",
         {},
         [&](TfrmConfig &d) {
             Type(d, d.edtBGFile, bg);
             Key(d, d.tbBGTrans, Qt::Key_Home);
         },
         {{"Note", "BGFile", bgUtf8.constData()}, {"Note", "BGTrans", "0"}}},
        {"recording folder and type",
         {},
         [&](TfrmConfig &d) {
             Type(d, d.edtRecFolder, pictures + "/rec");
             ChooseRow(d, d.cbContentsType, 1);
         },
         {{"Record", "Folder", recUtf8.constData()}, {"Record", "ContentsType", "1"}}},
        {"confirmations",
         {},
         [](TfrmConfig &d) {
             // Both boxes are on without a Config.ini, so a single press turns each off and 0 is
             // written.
             Click(d, d.chkConfirmEraser);
             Click(d, d.chkConfirmRec);
         },
         {{"Option", "Eraser", "0"}, {"Option", "Record", "0"}}},
        {"tool position",
         {},
         [](TfrmConfig &d) {
             Click(d, d.chkToolPos);  // the positions are offered while it is off
             Click(d, d.rbTop);
             // The second press undoes the first, so RememberToolPos ends at 1 as it began, while
             // the position chosen in between is stored as 2.
             Click(d, d.chkToolPos);
         },
         {{"Option", "ToolPos", "2"}, {"Option", "RememberToolPos", "1"}},
         [](TfrmCanvas *c) {
             // The new position must take effect at once: the bar sits at the top edge of the
             // board and the floating window is hidden.
             EXPECT_EQ(c->ToolPosition(), fpTop);
             EXPECT_TRUE(c->pnlTopBottom->isVisible());
             EXPECT_EQ(c->pnlTopBottom->y(), 0);
             EXPECT_FALSE(frmFloatMain->isVisible());
         }},
        {"language", {}, [](TfrmConfig &d) { ChooseRow(d, d.cbLanguage, 4); }, {{"Option", "Language", "1031"}}},
        {"unlisted language kept",
         "[Option]\r\nLanguage=2057\r\n",
         [](TfrmConfig &) {},
         {{"Option", "Language", "2057"}}},
        {"server address and port",
         {},
         [](TfrmConfig &d) {
             Type(d, d.edtServerIP, "192.168.0.9");
             Type(d, d.edtServerPort, "2121");
         },
         {{"Upload", "ServerIP", "192.168.0.9"}, {"Upload", "ServerPort", "2121"}}},
        {"port not a number",
         "[Upload]\r\nServerPort=80\r\n",
         [](TfrmConfig &d) { Type(d, d.edtServerPort, ""); },
         {{"Upload", "ServerPort", "0"}}},
        {"other server and its row",
         {},
         [](TfrmConfig &d) {
             // Rows count from 0, so row 2 is the server called Third in the list written below,
             // and 2 is the index stored.
             Click(d, d.rbOtherServer);
             ChooseRow(d, d.cbServerList, 2);
         },
         {{"UpdateServer", "UseDefaultServer", "0"}, {"UpdateServer", "ServerIndex", "2"}}},
        {"default server",
         "[UpdateServer]\r\nUseDefaultServer=0\r\nServerIndex=1\r\n",
         [](TfrmConfig &d) { Click(d, d.rbDefaultServer); },
         {{"UpdateServer", "UseDefaultServer", "1"}, {"UpdateServer", "ServerIndex", "1"}}},
    };
    for (const ControlCase &cs : cases) {
        SCOPED_TRACE(cs.name);
        const QString home = PrepareHome(cs.ini);
        // Written after PrepareHome and before the board starts. It needs three servers, since one
        // case picks row 2.
        WriteServerList("http://a/;First\r\nhttp://b/;Second\r\nhttp://c/;Third\r\n");
        TfrmCanvas *c = StartBoard();
        EXPECT_EQ(RunSettings(c, cs.act), "");
        if (cs.atOnce)
            cs.atOnce(c);
        EXPECT_TRUE(c->close());
        DestroyForms();
        // Opened only once the board is closed and its forms are gone, so that the final contents
        // are read.
        const TIniFile ini(IniPath(home));
        // The fallback "?" is no expected value, so a key that was not written at all fails
        // instead of passing as a default.
        for (const auto &[section, key, value] : cs.keys)
            EXPECT_EQ(ini.ReadString(section, key, "?"), QString::fromUtf8(value)) << section << " " << key;
    }
}

// Records the progress window each time it is shown.
class ProgressWatch : public QObject {
public:
    // Installed on the application, the filter sees the events of every widget. The progress
    // window can thus be watched although it is created and freed inside the command.
    ProgressWatch() { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;
    QString caption, status;
    // Stays at -1 if the window never appears, which sets that case apart from a bar whose maximum
    // is 0.
    int maximum = -1;
    int lastValue = -1;  // the bar when the window went

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *p = qobject_cast<TfrmProgress *>(o)) {
                ++shown;
                caption = p->windowTitle();
                status = p->lblStatus->text();
                maximum = p->ProgressBar->maximum();
            }
        // The value is copied when the window hides, because by the end of the command the window
        // has been freed and can no longer be asked.
        if (e->type() == QEvent::Hide)
            if (auto *p = qobject_cast<TfrmProgress *>(o))
                lastValue = p->ProgressBar->value();
        // Returning false passes the event on, so watching does not change how the windows behave.
        return false;
    }
};

class SettingsPages : public ShownBoard {
protected:
    // Marks the cache folder and paints every plain page file red: a rebuild
    // removes the mark, a recolouring repaints the files.
    void Mark()
    {
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(CacheDir + "mark").open(QIODevice::WriteOnly);
        for (const QString &page : NoteList) {
            // The page is loaded and refilled rather than made new, so it keeps its size. The
            // format is named when saving, so it does not depend on the suffix of the page name.
            QImage img(WorkDir + page);
            img.fill(Qt::red);
            img.save(WorkDir + page, "BMP");
        }
    }
    bool Rebuilt() const { return !QFile::exists(CacheDir + "mark"); }
    bool PagesRed() const
    {
        // Mark fills whole pages, so one pixel speaks for the page. A page that cannot be loaded
        // gives an invalid colour and counts as not red.
        for (const QString &page : NoteList)
            if (QImage(WorkDir + page).pixelColor(5, 5) != QColor(Qt::red))
                return false;
        return true;
    }
    void AddPages(int count)
    {
        for (int i = 0; i < count; ++i)
            c->LoadNote(1);
    }
};

TEST_F(SettingsPages, OkWithoutPageChangesNeitherRecoloursNorRebuilds)
{
    AddPages(1);
    Mark();
    ProgressWatch watch;
    // The eraser confirmation is a real change but has no bearing on how pages look, so OK must
    // leave the cache folder, the page files and the progress window alone.
    EXPECT_EQ(RunSettings(c, [](TfrmConfig &d) { Click(d, d.chkConfirmEraser); }), "");
    EXPECT_FALSE(Rebuilt());
    EXPECT_TRUE(PagesRed());
    EXPECT_EQ(watch.shown, 0);
}

TEST_F(SettingsPages, LogoOpacityRebuildsFivePagesWithoutProgressAndSixWithIt)
{
    // Five and six are the two sides of the limit: the progress window is expected only for more
    // than five pages.
    for (int pages : {5, 6}) {
        SCOPED_TRACE(pages);
        // Both passes share one board, so only the difference is added; the second pass adds a
        // single page to the five already there.
        AddPages(pages - int(NoteList.size()));
        ASSERT_EQ(NoteList.size(), pages);
        ASSERT_TRUE(NoteList.first().startsWith('w'));
        // Needed in each pass, as the rebuild of the first pass removed the mark and repainted the
        // pages.
        Mark();
        ProgressWatch watch;
        // One page step down from the stored opacity. The second pass starts from the value the
        // first one saved, so it is a change again and triggers another rebuild.
        EXPECT_EQ(RunSettings(c, [](TfrmConfig &d) { Key(d, d.tbLogoTrans, Qt::Key_PageDown); }), "");
        EXPECT_TRUE(Rebuilt());
        EXPECT_FALSE(PagesRed());
        EXPECT_EQ(CacheNoteList, NoteList);
        EXPECT_EQ(watch.shown, pages > 5 ? 1 : 0);
        if (pages > 5) {
            EXPECT_EQ(watch.caption, LangText("Progress", 1100));
            EXPECT_EQ(watch.caption, "Progress status");
            EXPECT_EQ(watch.status, "");
            EXPECT_EQ(watch.maximum, 6);
            // The bar had reached its maximum, one step for each of the six pages, before the
            // window went away.
            EXPECT_EQ(watch.lastValue, 6);
            EXPECT_EQ(frmProgress, nullptr);  // closed and freed
        }
    }
}

TEST_F(SettingsPages, FailedCopyBackStillRestoresTheBoard)
{
    ASSERT_TRUE(IsTopmost(frmFloatMain));
    // TempDir is shared by the whole program, so it is put back right after the command, before
    // any check and before the fixture is taken down.
    const QString tempDir = TempDir;
    TempDir = home + "/elsewhere/";  // the cache folder cannot be made again
    // Starts as true so that the check for false below fails if act never ran.
    bool ringTopmostDuring = true;
    const std::string boxes = RunSettings(c, [&](TfrmConfig &d) {
        ringTopmostDuring = IsTopmost(frmFloatMain);
        ChooseRow(d, d.cbNoteColor, 2);
    });
    TempDir = tempDir;
    // The whole list of boxes is compared, so the error must appear exactly once and with no other
    // message.
    EXPECT_EQ(boxes, CacheAreaErrorText);
    EXPECT_FALSE(ringTopmostDuring);
    EXPECT_TRUE(IsTopmost(frmFloatMain));
    // The early failure must not leave a wait cursor behind, nor a dialog that was never freed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(LiveDialogs(), 0);
    // The chosen colour stays in the settings even though the pages could not be rebuilt.
    EXPECT_EQ(Info.NoteColor, 2);
}

TEST_F(SettingsPages, UpdateAskedInTheDialogStartsACheckAfterOk)
{
    UpdateAvailable = true;  // the dialog offers its update button
    Info.UseDefaultUpdateServer = true;
    // The pass without the request comes first and shows that a plain OK starts no check, even
    // though an update is on offer.
    for (bool ask : {false, true}) {
        SCOPED_TRACE(ask);
        // An empty address is the sign that no check ran, so it has to be cleared before each pass
        // or the result of an earlier check would count.
        UpdateServerURL.clear();  // set again by a check on the default server
        const std::string boxes = RunSettings(c, [ask](TfrmConfig &d) {
            if (ask)
                Click(d, d.btnUpdate);
        });
        EXPECT_EQ(boxes, ask ? LangText("Messages", 158).toStdString() : "");
        EXPECT_EQ(UpdateServerURL.isEmpty(), !ask);
    }
}

}  // namespace
