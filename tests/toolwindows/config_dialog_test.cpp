// The settings dialog driven like a user: filled, clicked and read back; its
// OK checks with the board's message box; volumes on a private sound server.
#include <QDesktopServices>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/volume.h"
#include "tests/common/test_env.h"
#include "tests/toolwindows/config_fixture.h"
#include "toolwindows/config_dialog.h"

using configtest::TBoxAnswerer;
using scrivo::volume::Direction;
using scrivo::volume::Endpoint;

// Readable failures for texts.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Both names must match entries in the dialog's profile lists letter for letter, since the tests
// expect these exact strings to be found and variants in case or extension to be rejected.
const QString VideoProfile = QStringLiteral("Profile 320x240 300K.prx");
const QString AudioProfile = QStringLiteral("Profile 32K Stereo.prx");

// Sets an environment variable for its lifetime.
struct TEnvGuard {
    QByteArray Name, Old;
    // Tells a variable that was unset from one that was set but empty. Old alone can't, because
    // qgetenv gives an empty array for both.
    bool Had;
    TEnvGuard(const char *name, const QByteArray &value) : Name(name), Old(qgetenv(name)), Had(qEnvironmentVariableIsSet(name))
    {
        // The initialisers have already read the old state by now, so overwriting the variable
        // here can't spoil what gets restored.
        qputenv(name, value);
    }
    // A variable that didn't exist before is removed, not left behind as an empty one.
    ~TEnvGuard() { Had ? qputenv(Name.constData(), Old) : qunsetenv(Name.constData()); }
};

// The dialog takes its surroundings from the globals LanguageID, UpdateAvailable and Board. The
// fixture sets them before each test and clears them after. A test that needs another value must
// set it before calling Make, because the constructed dialog already reflects it.
class ConfigDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        testenv::isolateHome();
        // The expected texts below are English, and this value selects them.
        LanguageID = 1033;
        UpdateAvailable = false;
        // A plain pointer to a fixture member, without ownership. It has to be set before a dialog
        // is made.
        Board = &board;
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // with an unusable folder.
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override
    {
        // TearDown runs before the fixture's members are destroyed, so the global never points at
        // a dead board.
        Board = nullptr;
        UpdateAvailable = false;
        LanguageID = 0;
    }
    // The dialog as the board makes it; boxes of its start are answered.
    std::unique_ptr<TfrmConfig> Make(QStringList *startMessages = nullptr)
    {
        // Has to exist before the dialog is constructed, because the constructor itself can put up
        // message boxes, as it does for both sliders when there is no sound server.
        TBoxAnswerer answerer;
        auto dlg = std::make_unique<TfrmConfig>();
        // Callers that pass nothing ignore the start messages, so their tests don't depend on
        // whether the machine has sound.
        if (startMessages)
            *startMessages = answerer.Texts;
        return dlg;
    }
    // Values that pass every OK check.
    TConfigValues Valid() const
    {
        // Only the two folders need a value; everything else stays at its default, which the OK
        // checks accept.
        TConfigValues v;
        v.DocFolder = folder.path();
        v.RecFolder = folder.path();
        return v;
    }
    QString MakeFile(const QString &name)
    {
        // The file is left empty. It is closed when the QFile goes out of scope, and the temporary
        // folder removes it at the end of the test.
        QFile f(folder.filePath(name));
        // A fatal ASSERT can't be used here, because it needs a function that returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return f.fileName();
    }

    configtest::TFakeBoard board;
    QTemporaryDir folder;
};

// Clicks a check box or radio button on its mark (its text may be short or empty).
void ClickMark(QAbstractButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2)); }

// Every field Values reads back, side by side with what was set.
void ExpectSame(const TConfigValues &a, const TConfigValues &b)
{
    // The checks are non-fatal, so one run reports every field that differs. The device name
    // lists, the server aliases and DualEnabled are not compared, nor are the two profile indexes.
    EXPECT_EQ(a.DocFolder, b.DocFolder);
    EXPECT_EQ(a.FPenWidth, b.FPenWidth);
    EXPECT_EQ(a.NoteColor, b.NoteColor);
    EXPECT_EQ(a.LogoFile, b.LogoFile);
    EXPECT_EQ(a.LogoPos, b.LogoPos);
    EXPECT_EQ(a.LogoTrans, b.LogoTrans);
    EXPECT_EQ(a.BGFile, b.BGFile);
    EXPECT_EQ(a.BGTrans, b.BGTrans);
    EXPECT_EQ(a.UseDual, b.UseDual);
    EXPECT_EQ(a.RecFolder, b.RecFolder);
    EXPECT_EQ(a.AskRecName, b.AskRecName);
    EXPECT_EQ(a.ConfirmRec, b.ConfirmRec);
    EXPECT_EQ(a.ContentsType, b.ContentsType);
    EXPECT_EQ(a.VideoDevice, b.VideoDevice);
    EXPECT_EQ(a.InputType, b.InputType);
    EXPECT_EQ(a.UseDVAudio, b.UseDVAudio);
    EXPECT_EQ(a.VideoProfile, b.VideoProfile);
    EXPECT_EQ(a.VideoPos, b.VideoPos);
    EXPECT_EQ(a.AudioDevice, b.AudioDevice);
    EXPECT_EQ(a.AudioProfile, b.AudioProfile);
    EXPECT_EQ(a.ServerIP, b.ServerIP);
    EXPECT_EQ(a.ServerPort, b.ServerPort);
    EXPECT_EQ(a.ConfirmAllEraser, b.ConfirmAllEraser);
    EXPECT_EQ(a.ShowCursor, b.ShowCursor);
    EXPECT_EQ(a.RememberToolPos, b.RememberToolPos);
    EXPECT_EQ(a.ToolPos, b.ToolPos);
    EXPECT_EQ(a.ShowImportMsg, b.ShowImportMsg);
    EXPECT_EQ(a.LanguageIndex, b.LanguageIndex);
    EXPECT_EQ(a.LanguageTouched, b.LanguageTouched);
    EXPECT_EQ(a.UseDefaultUpdateServer, b.UseDefaultUpdateServer);
    EXPECT_EQ(a.UpdateServerIndex, b.UpdateServerIndex);
}

TEST_F(ConfigDialog, OpensOnTheFirstTabWithItsTexts)
{
    auto dlg = Make();
    EXPECT_EQ(dlg->windowTitle(), "Configuration");
    EXPECT_EQ(dlg->PageControl1->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < dlg->PageControl1->count(); ++i)
        tabs << dlg->PageControl1->tabText(i);
    // The list comparison fixes the order of the tabs as well as their titles; the ninth tab has
    // an empty title.
    EXPECT_EQ(tabs, (QStringList{"Folder", "Pen", "Note", "Dual display", "Record", "Upload contents", "Volume",
                                 "Option", "", "Information"}));
    EXPECT_EQ(dlg->btnOk->text(), "Ok");
    EXPECT_EQ(dlg->btnCancel->text(), "Cancel");
    EXPECT_EQ(dlg->chkShowCursor->text(), "Gesture");
    EXPECT_EQ(dlg->rbFloating->text(), "Floating");
    EXPECT_TRUE(dlg->lblVersion->text().startsWith("Version: "));
    QStringList items;
    // The rows of both boxes go into one list: the first four belong to the contents type, the
    // last four to the video position.
    for (QComboBox *cb : {dlg->cbContentsType, dlg->cbVideoPos})
        for (int i = 0; i < cb->count(); ++i)
            items << cb->itemText(i);
    EXPECT_EQ(items, (QStringList{"Video Recording", "Audio Recording", "Screen Recording", "Select when recording",
                                  "Upper Left", "Lower Left", "Upper Right", "Lower Right"}));
    ASSERT_EQ(dlg->cbNoteColor->count(), 17);
    EXPECT_EQ(dlg->cbNoteColor->itemText(16), QString::fromUtf8(ColorNames[16]));
    ASSERT_EQ(dlg->cbLanguage->count(), 25);
    // The language names appear in their own script even though the dialog itself is in English
    // here.
    EXPECT_EQ(dlg->cbLanguage->itemText(14), QString::fromUtf8("فارسی"));
}

TEST_F(ConfigDialog, ValuesGiveBackWhatSetValuesShowed)
{
    TConfigValues a;
    a.DocFolder = "/home/t/Docs";
    // Four separate pen widths. The second set uses {10, 1, 2, 3}, which differs at every place,
    // so a mixed-up or stale entry shows.
    a.FPenWidth = {1, 4, 7, 10};
    a.NoteColor = 16;
    a.LogoFile = "/p/logo.png";
    a.LogoPos = 1;
    a.LogoTrans = 0;
    a.BGFile = "/p/bg.jpg";
    a.BGTrans = 255;
    a.UseDual = true;
    a.DualEnabled = true;
    a.RecFolder = "/home/t/Rec";
    a.AskRecName = true;
    a.ConfirmRec = false;
    a.ContentsType = 3;
    a.VideoDeviceNames = {"Cam A", "Cam B"};
    a.VideoDevice = 1;
    a.UseDVAudio = true;
    a.VideoProfile = VideoProfile;
    a.VideoPos = 3;
    a.AudioDeviceNames = {"Mic A", "Mic B", "Mic C"};
    a.AudioDevice = 2;
    a.AudioProfile = AudioProfile;
    a.ServerIP = "10.0.0.7";
    a.ServerPort = "8080";
    a.ConfirmAllEraser = true;
    a.ShowCursor = false;
    a.RememberToolPos = true;
    a.ToolPos = 5;
    a.ShowImportMsg = true;
    a.LanguageIndex = 23;
    a.UseDefaultUpdateServer = false;
    a.ServerAliases = {"Main", "Mirror"};
    a.UpdateServerIndex = 1;

    TConfigValues b;  // the opposite of a wherever it can be
    b.DocFolder = "";
    b.FPenWidth = {10, 1, 2, 3};
    b.NoteColor = 0;
    b.LogoPos = 9;
    b.LogoTrans = 128;
    b.BGTrans = 1;
    b.ConfirmRec = true;
    b.ContentsType = 0;
    b.VideoPos = 0;
    // One name after a's three, and no video devices after a's two: entries that survived a refill
    // would show up as wrong selections.
    b.AudioDeviceNames = {"Mic"};
    b.AudioDevice = 0;
    b.ShowCursor = true;
    b.ToolPos = 2;
    b.LanguageIndex = 0;
    b.ServerAliases = {"Main"};
    b.UpdateServerIndex = 0;
    b.VideoProfile = "Profile 640x480 700K.prx";
    b.AudioProfile = AudioProfile;

    // Starts from b and moves single fields to further values, such as the middle logo position 5
    // and the last language row, 24.
    TConfigValues c = b;
    c.LogoPos = 5;
    c.ToolPos = 1;
    c.LanguageIndex = 24;
    c.RememberToolPos = true;
    c.ServerPort = "0";

    auto dlg = Make();
    // One dialog takes all four fills in turn, so each starts from the state the previous one
    // left.
    for (const TConfigValues &v : {a, b, c, a}) {  // a again: nothing of b or c stays behind
        dlg->SetValues(v);
        ExpectSame(dlg->Values(), v);
    }
    // What the controls show, for a few that are read through their own state.
    dlg->SetValues(a);
    // Logo positions count from 1 and the buttons from 0, so position 1 is button 0 and position 9
    // is button 8.
    EXPECT_TRUE(dlg->btnLogoPos[0]->isChecked());
    EXPECT_EQ(dlg->lblLogoTransValue->text(), "0");
    EXPECT_EQ(dlg->lblBGTransValue->text(), "255");
    // Tool position 5 is the floating one.
    EXPECT_TRUE(dlg->rbFloating->isChecked());
    EXPECT_EQ(dlg->cbLanguage->currentText(), QString::fromUtf8("العربية"));
    EXPECT_EQ(dlg->cbVideoProfile->currentText(), VideoProfile);
}

// Feeds each control an index just past its list, or a name the list lacks, and checks that it
// ends up without a selection instead of on a wrong row.
TEST_F(ConfigDialog, NothingSelectedGivesMinusOneAndLogoPositionZeroShowsButtonNine)
{
    TConfigValues v;
    // The colour box has 17 rows, 0 to 16, so 17 is the first index outside it.
    v.NoteColor = 17;
    v.LogoPos = 0;
    v.ContentsType = 4;
    v.VideoDeviceNames = {"Cam"};
    // The only camera has index 0, so index 1 selects none.
    v.VideoDevice = 1;
    v.VideoPos = -1;
    v.VideoProfile = VideoProfile.toLower();  // letter case differs: not found
    v.AudioDeviceNames = {"Mic"};
    v.AudioDevice = 5;
    v.AudioProfile = "Missing.prx";
    v.ToolPos = 0;
    v.ServerAliases = {"Main"};
    // Past the end of a one-entry list, which leaves nothing selected. An index of -1 is treated
    // differently, as the end of this test shows.
    v.UpdateServerIndex = 2;
    v.LanguageIndex = -1;  // a language the list lacks

    auto dlg = Make();
    dlg->SetValues(v);
    const TConfigValues r = dlg->Values();
    EXPECT_EQ(r.NoteColor, -1);
    EXPECT_EQ(r.ContentsType, -1);
    EXPECT_EQ(r.VideoDevice, -1);
    EXPECT_EQ(r.InputType, -1);
    EXPECT_EQ(r.VideoPos, -1);
    EXPECT_EQ(r.AudioDevice, -1);
    EXPECT_EQ(r.UpdateServerIndex, -1);
    EXPECT_EQ(dlg->cbVideoProfile->currentIndex(), -1);
    EXPECT_EQ(dlg->cbAudioProfile->currentIndex(), -1);
    // The list was filled, so the missing selection comes from the failed name match and not from
    // an empty box.
    EXPECT_GT(dlg->cbVideoProfile->count(), 0);
    EXPECT_EQ(r.VideoProfile, "");
    EXPECT_EQ(r.AudioProfile, "");
    EXPECT_EQ(r.VideoProfileIndex, -1);
    EXPECT_EQ(r.AudioProfileIndex, -1);
    // The tool position reads back as 0 when no button is checked, unlike the lists, which give
    // -1.
    EXPECT_EQ(r.ToolPos, 0);
    for (QRadioButton *rb : {dlg->rbTop, dlg->rbBottom, dlg->rbLeft, dlg->rbRight, dlg->rbFloating})
        EXPECT_FALSE(rb->isChecked());
    EXPECT_TRUE(dlg->btnLogoPos[8]->isChecked());
    // Position 0 doesn't survive the round trip: it checks the ninth button, and reading that back
    // gives 9.
    EXPECT_EQ(r.LogoPos, 9);
    // The unlisted language shows the first row, and stays untouched.
    EXPECT_EQ(dlg->cbLanguage->currentIndex(), 0);
    EXPECT_FALSE(r.LanguageTouched);
    // LanguageRow turns a language number into its row, or -1 if the list lacks it. Rows 0 and 24
    // are the two ends of the 25-row list.
    EXPECT_EQ(TfrmConfig::LanguageRow(2057), -1);
    EXPECT_EQ(TfrmConfig::LanguageRow(1042), 0);
    EXPECT_EQ(TfrmConfig::LanguageRow(1048), 24);

    // Without a server list index the first server is shown.
    v.UpdateServerIndex = -1;
    dlg->SetValues(v);
    EXPECT_EQ(dlg->Values().UpdateServerIndex, 0);
}

TEST_F(ConfigDialog, PickingALanguageRowMarksItTouched)
{
    auto dlg = Make();
    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsOption);
    TConfigValues v;
    v.LanguageIndex = 1;
    dlg->SetValues(v);
    EXPECT_FALSE(dlg->Values().LanguageTouched);
    // A key press changes the row as a user would, from 1 to 2. Filling through SetValues changes
    // the row too but must not count as a user's choice.
    QTest::keyClick(dlg->cbLanguage, Qt::Key_Down);
    EXPECT_EQ(dlg->Values().LanguageIndex, 2);
    EXPECT_TRUE(dlg->Values().LanguageTouched);
    dlg->SetValues(v);  // a new fill starts untouched
    EXPECT_FALSE(dlg->Values().LanguageTouched);
}

TEST_F(ConfigDialog, ProfileListsMatchTheFileNameExactly)
{
    auto dlg = Make();
    // FillVideoProfile refills the list and returns the row of the given name, or -1 if no row
    // matches it exactly. An empty name gives row 0.
    const int video = dlg->FillVideoProfile(VideoProfile);
    // Fatal, because the next line uses the result as a row number.
    ASSERT_GE(video, 0);
    EXPECT_EQ(dlg->cbVideoProfile->itemText(video), VideoProfile);
    EXPECT_EQ(dlg->FillVideoProfile(VideoProfile.toUpper()), -1);
    EXPECT_EQ(dlg->FillVideoProfile(""), 0);
    EXPECT_EQ(dlg->FillVideoProfile("Profile 320x240 300K"), -1);  // without its extension
    // Taken after several fills. If a refill only appended, the count would grow with the next
    // call.
    const int before = dlg->cbVideoProfile->count();
    dlg->FillVideoProfile(VideoProfile);  // refilling empties the list first
    EXPECT_EQ(dlg->cbVideoProfile->count(), before);
    for (int i = 0; i < before; ++i)
        EXPECT_TRUE(dlg->cbVideoProfile->itemText(i).endsWith(".prx"));
    EXPECT_GE(dlg->FillAudioProfile(AudioProfile), 0);
    EXPECT_EQ(dlg->FillAudioProfile(AudioProfile.toLower()), -1);
}

// Each case starts from values that pass and spoils one of them, so exactly one check can fail.
// The dialog must then show that check's message, stay open, switch to the right tab and focus the
// right edit.
TEST_F(ConfigDialog, FailedCheckKeepsTheDialogOpenOnItsTabWithTheEditFocused)
{
    struct Case {
        const char *name;
        // A plain function pointer, so the lambdas can't capture anything; the folder and the file
        // are passed in instead.
        void (*spoil)(TConfigValues &, const QString &folder, const QString &file);
        const char *message;
        // Pointers to members let the table name a tab and an edit before the dialog exists; they
        // are applied to it in the loop.
        QWidget *TfrmConfig::*tab;
        QLineEdit *TfrmConfig::*edit;
    };
    const Case cases[] = {
        {"missing doc folder", [](TConfigValues &v, const QString &d, const QString &) { v.DocFolder = d + "/none"; },
         "Designated file folder does not exist.", &TfrmConfig::tsFolder, &TfrmConfig::edtDocFolder},
        {"empty doc folder", [](TConfigValues &v, const QString &, const QString &) { v.DocFolder = ""; },
         "Designated file folder does not exist.", &TfrmConfig::tsFolder, &TfrmConfig::edtDocFolder},
        {"rec folder is a file", [](TConfigValues &v, const QString &, const QString &f) { v.RecFolder = f; },
         "Designated file folder does not exist.", &TfrmConfig::tsRecord, &TfrmConfig::edtRecFolder},
        {"missing background", [](TConfigValues &v, const QString &d, const QString &) { v.BGFile = d + "/bg.png"; },
         "Background image file does not exit in the designated folder.", &TfrmConfig::tsNote, &TfrmConfig::edtBGFile},
        {"background is a folder", [](TConfigValues &v, const QString &d, const QString &) { v.BGFile = d; },
         "Background image file does not exit in the designated folder.", &TfrmConfig::tsNote, &TfrmConfig::edtBGFile},
        {"missing logo", [](TConfigValues &v, const QString &d, const QString &) { v.LogoFile = d + "/l.png"; },
         "Logo image file does not exit in the designated folder.", &TfrmConfig::tsNote, &TfrmConfig::edtLogoFile},
    };
    // A real file, so that the case using it as a recording folder fails because it is no folder,
    // not because the path is missing.
    const QString file = MakeFile("present.png");
    auto dlg = Make();
    dlg->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TConfigValues v = Valid();
        v.BGFile = file;  // existing pictures pass
        v.LogoFile = file;
        c.spoil(v, folder.path(), file);
        dlg->SetValues(v);
        // None of the cases expects this tab, so the later check proves that the failed OK
        // switched tabs.
        dlg->PageControl1->setCurrentWidget(dlg->tsInfo);
        // The board's log keeps growing across cases, so it is emptied to leave only this click's
        // entry.
        board.DlgTypes.clear();
        // The message box comes up during the click, so the answerer has to be in place first.
        TBoxAnswerer answerer;
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        EXPECT_EQ(answerer.Texts, QStringList{c.message});
        EXPECT_EQ(board.DlgTypes, QList<int>{64});
        // Zero means the dialog has not been closed; a successful OK sets 1.
        EXPECT_EQ(dlg->ModalResult, 0);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->PageControl1->currentWidget(), dlg.get()->*c.tab);
        // The dialog's own focus widget is asked for, which also works when the window isn't the
        // active one.
        EXPECT_EQ(dlg->focusWidget(), dlg.get()->*c.edit);
    }
    // The same dialog passes once the values are good.
    dlg->SetValues(Valid());
    TBoxAnswerer answerer;
    QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    EXPECT_TRUE(answerer.Texts.isEmpty());
    EXPECT_EQ(dlg->ModalResult, 1);
}

TEST_F(ConfigDialog, ModalRunEndsWithOkOrCancel)
{
    auto dlg = Make();
    dlg->SetValues(Valid());
    // ShowModal blocks, so the click is scheduled beforehand and arrives while the modal loop
    // runs.
    QTimer::singleShot(50, dlg.get(), [&] { QTest::mouseClick(dlg->btnOk, Qt::LeftButton); });
    EXPECT_EQ(dlg->ShowModal(), 1);
    EXPECT_FALSE(dlg->isVisible());
    // The same dialog runs a second time, so the result of the first run must not end this one or
    // leak into it.
    QTimer::singleShot(50, dlg.get(), [&] { QTest::mouseClick(dlg->btnCancel, Qt::LeftButton); });
    EXPECT_EQ(dlg->ShowModal(), 2);
}

TEST_F(ConfigDialog, UpdateAnsweredYesRunsTheChecksAndAsksForTheCheck)
{
    // Has to be set before Make: the button and the label already show it on the new dialog.
    UpdateAvailable = true;
    auto dlg = Make();
    EXPECT_TRUE(dlg->btnUpdate->isEnabled());
    EXPECT_EQ(dlg->lblUpdate->text(), "New version is detected.");
    dlg->show();
    TConfigValues bad = Valid();
    bad.DocFolder = folder.filePath("none");
    dlg->SetValues(bad);
    {
        // Answering No stops right there. The folder is bad, yet no second message comes up and
        // Tag keeps its 0.
        TBoxAnswerer answerer({QMessageBox::No});
        QTest::mouseClick(dlg->btnUpdate, Qt::LeftButton);
        EXPECT_EQ(answerer.Texts, QStringList{"Will you upgrade now?"});
        EXPECT_EQ(dlg->Tag, 0);
    }
    {
        TBoxAnswerer answerer({QMessageBox::Yes});
        QTest::mouseClick(dlg->btnUpdate, Qt::LeftButton);
        // Yes goes on to the same checks as OK, so the question is followed by the folder message.
        EXPECT_EQ(answerer.Texts, (QStringList{"Will you upgrade now?", "Designated file folder does not exist."}));
        // The log still holds the entry from the No round, so only its last two are compared: the
        // question, then the failed check.
        EXPECT_EQ(board.DlgTypes.mid(board.DlgTypes.size() - 2), (QList<int>{32, 64}));
        // Tag records the wish to update even when a check then keeps the dialog open.
        EXPECT_EQ(dlg->Tag, 1);
        EXPECT_EQ(dlg->ModalResult, 0);  // still open
    }
    dlg->SetValues(Valid());
    TBoxAnswerer answerer({QMessageBox::Yes});
    QTest::mouseClick(dlg->btnUpdate, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult, 1);
    EXPECT_EQ(dlg->Tag, 1);

    UpdateAvailable = false;
    // A new dialog is made because the first one was built while the flag was set.
    auto latest = Make();
    EXPECT_FALSE(latest->btnUpdate->isEnabled());
    EXPECT_EQ(latest->lblUpdate->text(), "This program is the last version.");
}

TEST_F(ConfigDialog, EnableRulesFollowTheClicks)
{
    auto dlg = Make();
    dlg->show();
    TConfigValues v = Valid();
    // While the position is remembered, the five position buttons are locked, so the first click
    // on the check box unticks it and unlocks them.
    v.RememberToolPos = true;
    v.ToolPos = 3;
    v.UseDefaultUpdateServer = true;
    v.ServerAliases = {"Main", "Mirror"};
    // With an empty list the audio box would be disabled anyway, and the DV sound check below
    // would prove nothing.
    v.AudioDeviceNames = {"Mic"};
    dlg->SetValues(v);
    const QList<QRadioButton *> positions{dlg->rbTop, dlg->rbBottom, dlg->rbLeft, dlg->rbRight, dlg->rbFloating};

    dlg->PageControl1->setCurrentWidget(dlg->tsOption);
    for (QRadioButton *rb : positions)
        EXPECT_FALSE(rb->isEnabled());
    ClickMark(dlg->chkToolPos);
    for (QRadioButton *rb : positions)
        EXPECT_TRUE(rb->isEnabled());
    ClickMark(dlg->rbRight);
    EXPECT_EQ(dlg->Values().ToolPos, 4);
    ClickMark(dlg->chkToolPos);
    EXPECT_FALSE(dlg->rbTop->isEnabled());

    dlg->PageControl1->setCurrentWidget(dlg->tsUpdate);
    EXPECT_FALSE(dlg->cbServerList->isEnabled());
    ClickMark(dlg->rbOtherServer);
    EXPECT_TRUE(dlg->cbServerList->isEnabled());
    EXPECT_FALSE(dlg->Values().UseDefaultUpdateServer);
    ClickMark(dlg->rbDefaultServer);
    EXPECT_FALSE(dlg->cbServerList->isEnabled());

    // The DV sound box governs the audio device list (a DV camera enables it).
    dlg->PageControl1->setCurrentWidget(dlg->tsRecord);
    EXPECT_FALSE(dlg->chkUseDVAudio->isEnabled());  // no DV camera among the devices
    // A disabled box ignores mouse clicks, so it is enabled by hand to exercise its rule without a
    // DV camera.
    dlg->chkUseDVAudio->setEnabled(true);
    EXPECT_TRUE(dlg->cbAudioDevice->isEnabled());
    ClickMark(dlg->chkUseDVAudio);
    EXPECT_FALSE(dlg->cbAudioDevice->isEnabled());
    ClickMark(dlg->chkUseDVAudio);
    EXPECT_TRUE(dlg->cbAudioDevice->isEnabled());
}

TEST_F(ConfigDialog, EmptyDeviceListsDisableTheirControlsWithTheButtonFace)
{
    auto dlg = Make();
    TConfigValues v = Valid();
    v.VideoDeviceNames = {};
    v.AudioDeviceNames = {};
    dlg->SetValues(v);
    // A default-constructed QPalette carries the application's colours, so the test holds under
    // whichever theme is active.
    const QColor face = QPalette().color(QPalette::Button);
    for (QComboBox *cb : {dlg->cbVideoDevice, dlg->cbInputType, dlg->cbVideoProfile, dlg->cbVideoPos,
                          dlg->cbAudioDevice, dlg->cbAudioProfile}) {
        SCOPED_TRACE(cb->objectName().toStdString());
        EXPECT_FALSE(cb->isEnabled());
        EXPECT_EQ(cb->palette().color(QPalette::Base), face);
    }
    // Refilling the same dialog with devices must undo both effects, the disabling and the changed
    // background.
    v.AudioDeviceNames = {"Mic"};
    v.VideoDeviceNames = {"Cam"};
    v.VideoDevice = 0;
    dlg->SetValues(v);
    EXPECT_TRUE(dlg->cbAudioDevice->isEnabled());
    EXPECT_TRUE(dlg->cbVideoDevice->isEnabled());
    EXPECT_EQ(dlg->cbAudioDevice->palette().color(QPalette::Base), QPalette().color(QPalette::Base));
    EXPECT_FALSE(dlg->cbInputType->isEnabled());  // the camera has no second input
    EXPECT_EQ(dlg->cbInputType->count(), 0);
}

TEST_F(ConfigDialog, ScreenRecordingLocksTheRecordingFolder)
{
    // The recording state is set before each Make, and the edit is checked on the fresh dialog.
    // Ordinary recording, tested next, leaves the folder editable.
    board.State = rcScreenRecording;
    EXPECT_FALSE(Make()->edtRecFolder->isEnabled());
    board.State = rcRecording;
    EXPECT_TRUE(Make()->edtRecFolder->isEnabled());
}

TEST_F(ConfigDialog, PortTakesDigitsOnly)
{
    auto dlg = Make();
    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsUpload);
    dlg->edtServerPort->setFocus();
    // Seven keys are typed, but only 8, 0 and 8 get through.
    QTest::keyClicks(dlg->edtServerPort, "8a0-8 b");
    EXPECT_EQ(dlg->edtServerPort->text(), "808");
    // Backspace isn't a digit but must still work, turning 808 into 80.
    QTest::keyClick(dlg->edtServerPort, Qt::Key_Backspace);
    EXPECT_EQ(dlg->Values().ServerPort, "80");
}

TEST_F(ConfigDialog, VolumeSlidersShowTheServerLevelsAndOkSetsThem)
{
    auto out = Endpoint::Default(Direction::Render);
    auto in = Endpoint::Default(Direction::Capture);
    if (!out || !in)
        GTEST_SKIP() << "no sound server";
    // The test changes the server's real levels, so the old ones are kept and put back at the end.
    float oldOut = 0, oldIn = 0;
    out->GetMasterLevel(oldOut);
    in->GetMasterLevel(oldIn);
    // The levels are set before the dialog is made, because its sliders take their positions then.
    // With a range of 100, 0.42 becomes 42 and 0.30 becomes 30.
    ASSERT_TRUE(out->SetMasterLevel(0.42f));
    ASSERT_TRUE(in->SetMasterLevel(0.30f));

    QStringList start;
    auto dlg = Make(&start);
    EXPECT_TRUE(start.isEmpty());
    EXPECT_EQ(dlg->tbSound->maximum(), 100);
    EXPECT_EQ(dlg->tbSound->value(), 42);
    EXPECT_EQ(dlg->tbMic->value(), 30);
    EXPECT_TRUE(dlg->tbSound->isEnabled() && dlg->tbMic->isEnabled());

    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsVolume);
    QTest::keyClick(dlg->tbSound, Qt::Key_PageUp);  // one page: 10
    // Three single steps take the microphone from 30 to 33.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(dlg->tbMic, Qt::Key_Right);
    float level = 0;
    ASSERT_TRUE(out->GetMasterLevel(level));
    // The tolerance is half a slider step, enough for rounding in the server but too small to hide
    // a move of one step.
    EXPECT_NEAR(level, 0.42f, 0.005f);  // moving a slider changes nothing before OK
    // Gives the OK checks valid folders. The moved sliders keep their positions, as the levels
    // 0.52 and 0.33 show afterwards.
    dlg->SetValues(Valid());
    QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult, 1);
    ASSERT_TRUE(out->GetMasterLevel(level));
    EXPECT_NEAR(level, 0.52f, 0.005f);
    ASSERT_TRUE(in->GetMasterLevel(level));
    EXPECT_NEAR(level, 0.33f, 0.005f);
    out->SetMasterLevel(oldOut);
    in->SetMasterLevel(oldIn);
}

TEST_F(ConfigDialog, WithoutASoundServerBothSlidersAreDisabledWithTheirMessages)
{
    // Declared before the guard, so the folder still exists when the guard restores the variable.
    QTemporaryDir dead;
    // Points the sound client at a socket path inside a new, empty folder, so no connection can
    // succeed. The guard must be in place before the dialog looks for its endpoints.
    TEnvGuard env("PULSE_SERVER", "unix:" + QFile::encodeName(dead.filePath("none")));
    QStringList start;
    auto dlg = Make(&start);
    EXPECT_EQ(start, (QStringList{
                         "Sound Card configuration is not set properly or Microphone Jack is not connected.",
                         "Microphone configuration is not set properly or Microphone Jack is not connected."}));
    EXPECT_EQ(board.DlgTypes, (QList<int>{16, 16}));
    EXPECT_FALSE(dlg->tbSound->isEnabled());
    EXPECT_FALSE(dlg->tbMic->isEnabled());
    dlg->show();
    dlg->SetValues(Valid());
    // Pressing OK must not repeat the start messages, although there are no levels to set.
    TBoxAnswerer answerer;
    QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
    EXPECT_EQ(dlg->ModalResult, 1);  // the dialog still works
    EXPECT_TRUE(answerer.Texts.isEmpty());
}

TEST_F(ConfigDialog, ColourRowsDrawTheSwatchOnTheLanguagesSide)
{
    auto dlg = Make();
    const QRgb base = dlg->palette().color(QPalette::Base).rgb();
    const QRgb black = qRgb(0, 0, 0), red = qRgb(255, 0, 0), white = qRgb(255, 255, 255);
    struct Case {
        int language;
        bool selected;
        int swatchLeft, swatchRight;  // the black frame's outer columns
        int textFrom, textTo;         // where the name may have ink
    };
    // In a row 200 pixels wide, the left-to-right language has its name in columns 2 to 89 and the
    // swatch in 90 to 199. The two others mirror this, with the swatch in 1 to 89 and the name
    // from 100 on.
    for (const Case c : {Case{1033, false, 90, 199, 2, 89}, Case{1033, true, 90, 199, 2, 89},
                         Case{1025, false, 1, 89, 100, 199}, Case{1065, true, 1, 89, 100, 199}}) {
        SCOPED_TRACE(testing::Message() << c.language << (c.selected ? " selected" : ""));
        LanguageID = c.language;
        QImage img(200, 18, QImage::Format_RGB32);
        // Magenta is none of the expected colours, so a pixel the drawing leaves out is noticed.
        img.fill(Qt::magenta);
        {
            QPainter p(&img);
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            dlg->cbNoteColorDrawItem(p, img.rect(), 9, c.selected);  // row 9: red
        }
        // A selected row is expected on white, with black text, and any other row on the palette's
        // base colour.
        const QRgb bg = c.selected ? white : base;
        const int mid = (c.swatchLeft + c.swatchRight) / 2;
        EXPECT_EQ(img.pixel(c.swatchLeft - 1, 9), bg);
        EXPECT_EQ(img.pixel(c.swatchLeft, 9), black);
        EXPECT_EQ(img.pixel(c.swatchLeft + 1, 9), red);
        EXPECT_EQ(img.pixel(c.swatchRight - 1, 9), red);
        EXPECT_EQ(img.pixel(c.swatchRight, 9), black);
        // A swatch that ends in column 199 has no column to its right to look at.
        if (c.swatchRight < 199) {
            EXPECT_EQ(img.pixel(c.swatchRight + 1, 9), bg);
        }
        // Down the middle of the 18-pixel row: background in row 0, frame in 1, red from 2 to 15,
        // frame in 16 and background in 17.
        EXPECT_EQ(img.pixel(mid, 0), bg);
        EXPECT_EQ(img.pixel(mid, 1), black);
        EXPECT_EQ(img.pixel(mid, 2), red);
        EXPECT_EQ(img.pixel(mid, 15), red);
        EXPECT_EQ(img.pixel(mid, 16), black);
        EXPECT_EQ(img.pixel(mid, 17), bg);
        int inkInside = 0, inkOutside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The swatch has to be left out, because its black frame and its red both count as
                // dark: qGray of pure red is 255 * 11 / 32 = 87, below the limit of 128.
                if (x >= c.swatchLeft && x <= c.swatchRight)
                    continue;
                const bool ink = qGray(img.pixel(x, y)) < 128;
                (x >= c.textFrom && x <= c.textTo ? inkInside : inkOutside) += ink;
            }
        // The exact number of dark pixels depends on the font, so a small minimum is enough to
        // show that the name was drawn.
        EXPECT_GT(inkInside, 10);  // "Red" in black
        // Outside the name's columns not one dark pixel is allowed, which also covers the gap
        // between name and swatch.
        EXPECT_EQ(inkOutside, 0);
    }
    // The last round left a right-to-left language set; the rest of the test needs the normal one
    // again.
    LanguageID = 1033;
    // The closed box shows its row the same way.
    TConfigValues v = Valid();
    v.NoteColor = 9;
    dlg->SetValues(v);
    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsNote);
    const QImage shown = dlg->cbNoteColor->grab().toImage();
    int reds = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            reds += shown.pixel(x, y) == red;
    // A loose minimum, since the size of the closed box depends on the style and the layout.
    EXPECT_GT(reds, 100);
}

TEST_F(ConfigDialog, HomePageOpensOnlyWebAddresses)
{
    // Stands in for the desktop's handlers and notes each address it is given. It has to live
    // until the handlers are unset at the end.
    configtest::TUrlRecorder recorder;
    // The refused schemes get a handler too, so an address that wrongly got through would be
    // recorded here instead of starting a program.
    for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(scheme, &recorder, "Open");
    auto dlg = Make();
    dlg->show();
    dlg->PageControl1->setCurrentWidget(dlg->tsInfo);
    const QUrl fixed(dlg->HomePage);
    EXPECT_EQ(fixed.scheme(), "https");
    const QStringList refused{"file:///etc/passwd", "javascript:alert(1)", "ftp://example.org/", "https://", ""};
    for (const QString &address : refused) {
        dlg->HomePage = address;
        QTest::mouseClick(dlg->Label1, Qt::LeftButton);
    }
    EXPECT_TRUE(recorder.Opened.isEmpty());
    for (const char *address : {"https://example.org/a", "http://example.org/"}) {
        dlg->HomePage = address;
        QTest::mouseClick(dlg->Label1, Qt::LeftButton);
    }
    // Goes back to the address the dialog came with, to show that it passes the same check.
    dlg->HomePage = fixed.toString();
    QTest::mouseClick(dlg->Label1, Qt::LeftButton);
    // The recorder is never emptied, so this also proves that nothing but these three addresses
    // was opened, and in this order.
    EXPECT_EQ(recorder.Opened, (QList<QUrl>{QUrl("https://example.org/a"), QUrl("http://example.org/"), fixed}));
    // URL handlers are global to the process, so leaving them registered would point at a recorder
    // that no longer exists.
    for (const char *scheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace
