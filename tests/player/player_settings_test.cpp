// The player's settings dialog on real controls: the step edits, the
// language note, the update button, the shortcut page; and the main window's
// dialog round trip down to Config.ini.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "foundation/language.h"
#include "foundation/sysutils.h"
#include "foundation/types.h"
#include "platform/ini_file.h"
#include "platform/paths.h"
#include "player/shell/player_config.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "tests/common/test_env.h"
#include "tests/player/player_dialogs.h"

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

class PlayerSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Focus, typed keys and window exposure are tested on real windows, so other platforms
        // skip.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        testenv::isolateHome();
        // The reset comes before the assignments below, which would be lost if it followed them.
        ResetAllGlobals();
        PlayerConfig = TPlayerConfig{};
        LanguageID = 1033;
        LoadPlayerLanguageTable(1033);
    }
    void TearDown() override { PlayerConfig = TPlayerConfig{}; }
};

TEST_F(PlayerSettings, StepEditsTakeOnlyDigits)
{
    TfrmConfig dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    for (QLineEdit *e : {dlg.edtJumpTime, dlg.edtCtrlJumpTime, dlg.edtShiftJumpTime}) {
        SCOPED_TRACE(e->objectName().toStdString());
        e->setText("10");
        e->setFocus();
        // Puts the cursor at the end without a selection, so that typed digits are appended and do
        // not replace the 10.
        e->end(false);
        QTest::keyClicks(e, "a-x .");
        EXPECT_EQ(e->text(), "10");
        QApplication::clipboard()->setText("ab");
        // Pasting is tested apart from typing, since a filter on key presses alone would let the
        // clipboard's letters in.
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), "10");
        // The text goes from 10 to 105, then by two backspaces to 10 and 1, and the paste of 25
        // makes it 125.
        QTest::keyClicks(e, "5");
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClick(e, Qt::Key_Backspace);
        EXPECT_EQ(e->text(), "1");
        QApplication::clipboard()->setText("25");
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(e->text(), "125");
    }
    // All three edits hold 125 here, so the button has to change each of them.
    dlg.btnInitPlayPos->click();
    EXPECT_EQ(QStringList({dlg.edtJumpTime->text(), dlg.edtCtrlJumpTime->text(), dlg.edtShiftJumpTime->text()}),
              QStringList({"10", "60", "300"}));
}

TEST_F(PlayerSettings, RestoreDefaultsAndThePages)
{
    TfrmConfig dlg;
    for (QCheckBox *c : {dlg.chkUsePlayPos, dlg.chkUseShortkey, dlg.chkUseAutoUpgrade})
        c->setChecked(false);
    dlg.edtJumpTime->setText("1");
    dlg.btnInitConfig->click();
    for (QCheckBox *c : {dlg.chkUsePlayPos, dlg.chkUseShortkey, dlg.chkUseAutoUpgrade})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(dlg.edtJumpTime->text(), "10");

    // A child of a hidden dialog never counts as visible, so the page checks need the dialog
    // shown.
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_TRUE(dlg.Panel3->isVisible());
    EXPECT_FALSE(dlg.Panel2->isVisible());
    QTest::mouseClick(dlg.btnShortkey, Qt::LeftButton);
    EXPECT_FALSE(dlg.Panel3->isVisible());
    EXPECT_TRUE(dlg.Panel2->isVisible());
    // The two pages share one place in the dialog, so exactly one of them may be visible at a
    // time.
    EXPECT_EQ(dlg.Panel2->geometry(), dlg.Panel3->geometry());
    QTest::mouseClick(dlg.btnConfig, Qt::LeftButton);
    EXPECT_TRUE(dlg.Panel3->isVisible());
    EXPECT_FALSE(dlg.Panel2->isVisible());
    EXPECT_EQ(dlg.lblVersion->text(), "Scrivo Player ver " + GetFileVersionText());
    EXPECT_EQ(dlg.windowTitle(), PlayerText("Config", 900));
}

// The shortcut page shows the file of the interface language, as shipped.
TEST_F(PlayerSettings, TheShortcutPageShowsTheFileOfTheLanguage)
{
    // Three Chinese identifiers share one file, and 1031, which has none of its own, falls back to
    // the English one.
    const std::pair<int, const char *> cases[] = {
        {1028, "InfoShortkey_ENUCHS.txt"}, {2052, "InfoShortkey_ENUCHS.txt"}, {4100, "InfoShortkey_ENUCHS.txt"},
        {1041, "InfoShortkey_ENUJPN.txt"}, {1042, "InfoShortkey_KOR.txt"},    {1033, "InfoShortkey_ENU.txt"},
        {1031, "InfoShortkey_ENU.txt"},
    };
    for (const auto &[id, file] : cases) {
        SCOPED_TRACE(id);
        LanguageID = id;
        const QString path = scrivo::paths::DataDir() + "player/" + file;
        EXPECT_EQ(ShortkeyFileName(id), path);
        const QByteArray bytes = ReadAll(path);
        ASSERT_NE(bytes, "<none>");
        // The dialog is made after LanguageID is set, since the memo is already filled when the
        // constructor returns.
        TfrmConfig dlg;
        EXPECT_EQ(dlg.Memo1->toPlainText(), QString::fromUtf8(bytes));
        EXPECT_TRUE(dlg.Memo1->isReadOnly());
    }
}

TEST_F(PlayerSettings, TheUpdateButtonNeedsAKnownUpdateAndClosesWithTagOne)
{
    // The dialog takes the flag over while it is constructed, so each state of the flag gets a
    // dialog of its own.
    UpdateAvailable = false;
    {
        TfrmConfig dlg;
        EXPECT_FALSE(dlg.btnUpdate->isEnabled());
        EXPECT_FALSE(dlg.gbUpdate->isEnabled());
        EXPECT_FALSE(dlg.cbServerList->isEnabled());
    }
    UpdateAvailable = true;
    TfrmConfig dlg;
    EXPECT_TRUE(dlg.btnUpdate->isEnabled());
    // Must be registered before ShowModal, which does not return until the dialog is closed; the
    // click comes from a timer inside that wait.
    WhenShown<TfrmConfig>([](TfrmConfig &d) { QTest::mouseClick(d.btnUpdate, Qt::LeftButton); });
    EXPECT_EQ(dlg.ShowModal(), 1);
    EXPECT_EQ(dlg.Tag, 1);
}

// --- through the main window ---

class PlayerSettingsWindow : public PlayerSettings {
protected:
    void SetUp() override
    {
        PlayerSettings::SetUp();
        // A skip in the base SetUp returns only from that function, so without this test the
        // window would still be made.
        if (IsSkipped())
            return;
        frm = std::make_unique<TfrmPlayerMain>();
        frm->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm.get()));
    }
    void TearDown() override
    {
        // The window goes before the base class resets the settings it works with.
        frm.reset();
        PlayerSettings::TearDown();
    }
    std::unique_ptr<TfrmPlayerMain> frm;
};

// Empty steps fall back to 10, 60 and 300; the values reach Config.ini at close.
TEST_F(PlayerSettingsWindow, OkTakesTheValuesAndTheCloseWritesThem)
{
    // The steps start away from their defaults, so a 10 or 300 afterwards comes from the fallback
    // and not from a value left untouched.
    PlayerConfig.JumpTime = 5;
    PlayerConfig.CtrlJumpTime = 6;
    PlayerConfig.ShiftJumpTime = 7;
    PlayerConfig.ServerIndex = -1;
    bool compact = false;
    WhenShown<TfrmConfig>([&](TfrmConfig &d) {
        // Opened from the main window, the dialog has a shorter layout with both update groups
        // hidden. The result is kept in a variable and checked after the dialog has closed.
        compact = d.height() == 446 && d.btnClose->y() == 376 && !d.gbAutoUpdate->isVisible()
            && !d.gbUpdate->isVisible() && d.cbLanguage->currentIndex() == 1;
        EXPECT_EQ(d.edtJumpTime->text(), "5");
        // All three edits are emptied and only the middle one is filled again, so the result is
        // 10, 45 and 300.
        for (QLineEdit *e : {d.edtJumpTime, d.edtCtrlJumpTime, d.edtShiftJumpTime})
            e->clear();
        QTest::keyClicks(d.edtCtrlJumpTime, "45");
        d.chkUseShortkey->setChecked(false);
        QTest::mouseClick(d.btnClose, Qt::LeftButton);
    });
    // The click returns once the dialog is closed, so the checks below see the final values.
    frm->btnConfig->click();
    EXPECT_TRUE(compact);
    EXPECT_EQ(PlayerConfig.JumpTime, 10);
    EXPECT_EQ(PlayerConfig.CtrlJumpTime, 45);
    EXPECT_EQ(PlayerConfig.ShiftJumpTime, 300);
    EXPECT_FALSE(PlayerConfig.UseShortKey);
    EXPECT_EQ(ReadAll(PlayerConfigFileName()), "<none>");  // in memory until the close

    frm->close();
    const TIniFile ini(PlayerConfigFileName());
    EXPECT_EQ(ini.ReadString("Config", "JumpTime", "?"), "10");
    EXPECT_EQ(ini.ReadString("Config", "CtrlJumpTime", "?"), "45");
    EXPECT_EQ(ini.ReadString("Config", "ShiftJumpTime", "?"), "300");
    EXPECT_EQ(ini.ReadString("Config", "UseShortKey", "?"), "0");
}

// A language change shows the note once, is stored at once, and stays when
// the dialog is then closed with its title-bar button.
TEST_F(PlayerSettingsWindow, ALanguageChangeShowsItsNoteOnceAndSurvivesTheTitleBarClose)
{
    // The note is a modal box opened from within the modal dialog; without the answerer nothing
    // would close it and the key press below would not return.
    TPlayerBoxAnswerer answerer(QMessageBox::Ok);
    WhenShown<TfrmConfig>([](TfrmConfig &d) {
        d.cbLanguage->setFocus();
        QTest::keyClick(d.cbLanguage, Qt::Key_Down);  // English -> Japanese
        // Choosing the item already chosen is no change.
        emit d.cbLanguage->activated(d.cbLanguage->currentIndex());
        // This value must be dropped, because the dialog is closed without its own button.
        d.edtJumpTime->setText("99");
        d.close();
    });
    frm->btnConfig->click();
    // A list of exactly one text proves that the repeated choice brought no second box.
    EXPECT_EQ(answerer.Texts, QStringList{PlayerText("Messages", 106)});
    EXPECT_EQ(answerer.Titles, QStringList{"Scrivo Player"});
    EXPECT_EQ(PlayerConfig.Language, 1041);
    EXPECT_EQ(PlayerConfig.JumpTime, 10);  // the other values are not taken
    EXPECT_EQ(LanguageID, 1033);           // the next start applies it

    frm->close();
    EXPECT_EQ(TIniFile(PlayerConfigFileName()).ReadString("Option", "Language", "?"), "1041");
}

}  // namespace
