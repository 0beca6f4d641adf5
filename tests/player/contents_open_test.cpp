// Opening contents files in the player window: a format 4.3 archive from the
// fixture writer gets the 4.3 module, its header converted field by field and
// its sound handed to the media player; everything else is refused with a
// message while the open contents stays as it was, and nothing lands outside
// the work folder.
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <gtest/gtest.h>

#include "foundation/types.h"
#include "platform/media/media_player.h"
#include "player/modules/playback_module.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "tests/common/test_env.h"
#include "tests/fixtures/contents_fixtures.h"
#include "tests/fixtures/header_fixtures.h"

namespace {

using fixtures::Bytes;
using testenv::WaitFor;

// A second of sound in the format the recorder writes, made once.
const Bytes &ShortWma()
{
    static const Bytes wma = fixtures::EncodedWma(43);
    return wma;
}

fixtures::ContentsHeaderValues Header43()
{
    fixtures::ContentsHeaderValues v;
    v.MediaKind = 1;
    v.Title = u"Caf\u00e9 lesson";
    v.SaveTime = 46000.25;
    v.Duration = 11600000;
    v.Version = u"4.3.1.12";
    v.VideoWidth = 320;
    v.VideoHeight = 240;
    v.BoardWidth = 1024;
    v.BoardHeight = 768;
    v.NoteColor = 0x00F0E0D0;
    v.LogoFile = u"logo.png";
    v.LogoTrans = 200;
    v.LogoPos = 9;
    v.StartNote = 1;
    v.FirstEventIndex = 3;
    return v;
}

std::vector<fixtures::ZipMember> Members43(const Bytes &header)
{
    const std::string notes = "Note1.jpg\r\n";
    return {{.Name = "VCN.dat", .Data = header},
            {.Name = "StrData.dat", .Data = {}},
            {.Name = "Notes.inx", .Data = Bytes(notes.begin(), notes.end())},
            {.Name = "$Audio.wma", .Data = ShortWma()}};
}

class PlayerOpen : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        home = testenv::isolateHome();
        frm = std::make_unique<TfrmPlayerMain>();
    }
    void TearDown() override
    {
        CloseBoxes();
        frm.reset();
    }
    QString Write(const QString &name, const Bytes &b)
    {
        const QString path = home + QLatin1Char('/') + name;
        EXPECT_TRUE(fixtures::WriteFile(path.toStdString(), b));
        return path;
    }
    // Texts of the message boxes shown since the last call; closes them.
    QStringList CloseBoxes()
    {
        QStringList texts;
        QApplication::processEvents();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                texts << box->text();
                box->close();
            }
        QApplication::processEvents();
        return texts;
    }
    QString home;
    std::unique_ptr<TfrmPlayerMain> frm;
};

TEST_F(PlayerOpen, AFormat43ContentsGetsItsModuleHeaderAndMedia)
{
    const Bytes wide = fixtures::ContentsHeaderBytes(Header43());
    const QString path = Write("lesson.Vcn", fixtures::StoredZip(Members43(wide)));
    frm->OpenPlayerFile(path);

    EXPECT_TRUE(CloseBoxes().isEmpty());
    ASSERT_TRUE(frm->Module);
    EXPECT_EQ(frm->Module->Version(), cv43);
    EXPECT_EQ(player::ContentsVersion, cv43);
    EXPECT_EQ(frm->ContentsPath, path);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Scrivo Player - [ Caf\u00e9 lesson ]"));

    // Every field of the 851-byte header lands at its place in the 528-byte
    // form; gaps keep the bytes of the member's first 528.
    fixtures::ContentsHeaderAnsiValues a;
    a.MediaKind = 1;
    a.Title = "Caf\xe9 lesson";
    a.SaveTime = 46000.25;
    a.Duration = 11600000;
    a.Version = "4.3.1.12";
    a.VideoWidth = 320;
    a.VideoHeight = 240;
    a.CanvasWidth = 1024;
    a.CanvasHeight = 768;
    a.NoteColor = 0x00F0E0D0;
    a.LogoFile = "logo.png";
    a.LogoTrans = 200;
    a.LogoPos = 9;
    a.StartNote = 1;
    a.FirstEventIndex = 3;
    const Bytes expected = fixtures::ContentsHeaderAnsiBytes(a, wide);
    EXPECT_EQ(fixtures::Hex(EncodeContentsHeaderAnsi(player::ContentsHeader)), fixtures::Hex(expected));
    // Spot checks by hand: title length and its windows-1252 e-acute, the version text.
    EXPECT_EQ(expected[1], 11);
    EXPECT_EQ(expected[5], 0xE9);
    EXPECT_EQ(std::string(expected.begin() + 161, expected.begin() + 169), "4.3.1.12");

    // The sound member went to the media player, which reads its length.
    EXPECT_TRUE(frm->MediaPlayer->URL().endsWith(QStringLiteral("$Audio.wma")));
    EXPECT_TRUE(QFile::exists(frm->MediaPlayer->URL()));
    ASSERT_TRUE(WaitFor([&] { return frm->MediaPlayer->OpenState() != scrivo::media::wmposMediaOpening; }));
    EXPECT_EQ(frm->MediaPlayer->OpenState(), scrivo::media::wmposMediaOpen) << frm->MediaPlayer->Error().toStdString();
    EXPECT_NEAR(frm->MediaPlayer->Duration(), 43 * 1024 / 44100.0, 0.3);
}

TEST_F(PlayerOpen, AnEmptyTitleShowsTheFileName)
{
    fixtures::ContentsHeaderValues v = Header43();
    v.Title.clear();
    frm->OpenPlayerFile(Write("untitled.vcn", fixtures::StoredZip(Members43(fixtures::ContentsHeaderBytes(v)))));
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Scrivo Player  - [ untitled.vcn ]"));
}

// Files that must not replace the open contents: each shows a message, the
// 4.3 contents opened first stays, and no member escapes the work folder.
TEST_F(PlayerOpen, RefusedFilesLeaveTheOpenContentsAndTheDiskAlone)
{
    const Bytes good = fixtures::ContentsHeaderBytes(Header43());
    const QString first = Write("first.vcn", fixtures::StoredZip(Members43(good)));
    frm->OpenPlayerFile(first);
    ASSERT_TRUE(frm->Module);
    const auto *module = frm->Module.get();
    const QString url = frm->MediaPlayer->URL();

    const auto withHeader = [&](const Bytes &h) { return fixtures::StoredZip(Members43(h)); };
    const auto withExtra = [&](fixtures::ZipMember extra) {
        auto m = Members43(good);
        m.push_back(std::move(extra));
        return fixtures::StoredZip(m);
    };
    const auto version = [&](std::u16string text) {
        fixtures::ContentsHeaderValues v = Header43();
        v.Version = std::move(text);
        return fixtures::ContentsHeaderBytes(v);
    };
    const Bytes evil = {'x'};
    struct Case {
        const char *label;
        Bytes archive;
        bool unsupported;  // refused with the player's "cannot play" text
    };
    const std::vector<Case> cases = {
        {"member in the parent folder", withExtra({.Name = "../escaped.txt", .Data = evil}), false},
        {"absolute member", withExtra({.Name = home.toStdString() + "/escaped.txt", .Data = evil}), false},
        {"member in a sub-folder", withExtra({.Name = "sub/escaped.txt", .Data = evil}), false},
        {"backslash path", withExtra({.Name = "..\\escaped.txt", .Data = evil}), false},
        {"link member", withExtra({.Name = "escaped.txt", .Data = {'/', 'e', 't', 'c'}, .UnixMode = 0120777}), false},
        {"member twice", withExtra({.Name = "Notes.inx", .Data = evil}), false},
        {"member claiming 3 GB", withExtra({.Name = "big.bin", .Data = evil, .ClaimedSize = 3'000'000'000}), false},
        {"no header member", fixtures::StoredZip({{.Name = "Notes.inx", .Data = evil}}), false},
        {"not an archive", Bytes(600, 'Z'), false},
        {"header of 100 bytes", withHeader(Bytes(good.begin(), good.begin() + 100)), false},
        {"old header of 600 bytes, empty version", withHeader(Bytes(600, 0)), false},
        {"version not a number", withHeader(version(u"4.x.1.1")), false},
        {"version without full stops", withHeader(version(u"43")), false},
        {"version of an older generation", withHeader(version(u"4.1.18.0")), true},
        {"version 4.1.17.12", withHeader(version(u"4.1.17.12")), true},
        {"version 5.0.0.0", withHeader(version(u"5.0.0.0")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        frm->OpenPlayerFile(Write("refused.vcn", c.archive));
        const QStringList boxes = CloseBoxes();
        ASSERT_EQ(boxes.size(), 1);
        if (c.unsupported) {
            EXPECT_EQ(boxes[0], PlayerText("Messages", 100));
        }
        EXPECT_EQ(frm->Module.get(), module);
        EXPECT_EQ(player::ContentsVersion, cv43);
        EXPECT_EQ(frm->ContentsPath, first);
        EXPECT_EQ(frm->MediaPlayer->URL(), url);
        EXPECT_FALSE(QFile::exists(player::WorkDir + "escaped.txt"));
        EXPECT_FALSE(QFile::exists(TempDir + "escaped.txt"));
        EXPECT_FALSE(QFile::exists(home + "/escaped.txt"));
        EXPECT_FALSE(QFile::exists(TempDir + "../escaped.txt"));
    }
}

// A header whose note size is 0 passes the version test, so the open
// contents is closed before the refusal: nothing is loaded afterwards.
TEST_F(PlayerOpen, ANoteSizeOfZeroIsRefusedAfterTheVersionTest)
{
    frm->OpenPlayerFile(Write("first.vcn", fixtures::StoredZip(Members43(fixtures::ContentsHeaderBytes(Header43())))));
    ASSERT_TRUE(frm->Module);
    for (auto [w, h] : {std::pair{0, 768}, {1024, 0}, {-5, 768}, {1 << 20, 768}}) {
        fixtures::ContentsHeaderValues v = Header43();
        v.BoardWidth = w;
        v.BoardHeight = h;
        frm->OpenPlayerFile(Write("flat.vcn", fixtures::StoredZip(Members43(fixtures::ContentsHeaderBytes(v)))));
        EXPECT_EQ(CloseBoxes().size(), 1) << w << "x" << h;
        EXPECT_FALSE(frm->Module);
        EXPECT_EQ(player::ContentsVersion, cvNone);
        EXPECT_TRUE(frm->MediaPlayer->URL().isEmpty());
    }
}

}  // namespace
