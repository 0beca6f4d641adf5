// The board writes its archive headers into the staging folder from its
// settings and size, with the pictures they name, and reads the project header back.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "foundation/archive_headers.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/fixtures/header_fixtures.h"

namespace {

using namespace canvastest;
using fixtures::Bytes;
using fixtures::Hex;

// gtest runs TearDown even when a fatal assertion ends the test body early, so the forms are
// destroyed after a failed test too.
class BoardHeaders : public ::testing::Test {
protected:
    void TearDown() override { DestroyForms(); }
};

// A file that does not open gives an empty result, so the caller's size assertion reports it
// before an offset is read.
Bytes ReadBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return Bytes(b.begin(), b.end());
}

// The eight bytes are taken as little-endian, starting with the highest at off + 7 and shifting
// down, so the result does not depend on the byte order of the host.
double ReadF64(const Bytes &b, size_t off)
{
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
        u = u << 8 | b.at(off + size_t(i));
    return std::bit_cast<double>(u);
}

// Dates count in days from 30 December 1899, so 1 January 1900 is 2. The time of day is the
// fraction, which puts a stamp made today between this value and the next whole number.
double TodayAsDays() { return double(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

TEST_F(BoardHeaders, ProjectHeaderNamesThePicturesAndCopiesThoseThatExist)
{
    PrepareHome({});
    TfrmCanvas *c = StartBoard();
    QTemporaryDir pics, save;
    // Both folders are the same one, so the header written through SaveDir is the file that is
    // later read back, cut short and removed through WorkDir. The trailing slash is needed because
    // names are simply appended.
    SaveDir = save.path() + "/";
    WorkDir = save.path() + "/";
    QFile logo(pics.path() + "/school logo.png");
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.write("picture bytes");
    // Closing flushes the buffered bytes, which must be on disk before the board copies the
    // picture.
    logo.close();
    Info.LogoFile = logo.fileName();
    Info.LogoPos = 3;
    Info.LogoTrans = 99;
    Info.BGFile = pics.path() + "/gone.jpg";  // no longer there
    Info.BGTrans = 40;
    Info.UseDual = true;  // one screen under the test display
    NoteList = {"w_1.bmp", "w_2.bmp", "w_3.bmp"};

    QString error;
    ASSERT_TRUE(c->WriteProjectHeader(error)) << error.toStdString();
    const Bytes written = ReadBytes(SaveDir + "VPJ.dat");
    ASSERT_EQ(written.size(), 1368u);
    // The time stamp cannot be known beforehand. It is read from bytes 528 to 535, checked against
    // today and then put into the expected header, so the comparison below can cover all 1368
    // bytes.
    const double modified = ReadF64(written, 528);
    EXPECT_GE(modified, TodayAsDays());
    EXPECT_LT(modified, TodayAsDays() + 1.001);
    const Bytes expected = fixtures::ProjectHeaderBytes({.ModifyDate = modified,
                                                         .Version = std::string(ProgramVersion),
                                                         .NoteCount = 3,
                                                         .LogoFile = "school logo.png",
                                                         .LogoPos = 3,
                                                         .LogoTrans = 99,
                                                         .BGFile = "gone.jpg",
                                                         .BGTrans = 40,
                                                         .BoardWidth = c->width(),
                                                         .BoardHeight = c->height(),
                                                         .DualMonitor = false});
    EXPECT_EQ(Hex(written), Hex(expected));
    EXPECT_EQ(ReadBytes(SaveDir + "school logo.png"),
              Bytes({'p', 'i', 'c', 't', 'u', 'r', 'e', ' ', 'b', 'y', 't', 'e', 's'}));
    EXPECT_FALSE(QFile::exists(SaveDir + "gone.jpg"));

    // The global is cleared so that the values checked next can only come from the file.
    ProjectHeader = {};
    ASSERT_TRUE(c->ReadProjectHeader(error)) << error.toStdString();
    EXPECT_EQ(ProjectHeader.Version, ProgramVersion);
    EXPECT_EQ(ProjectHeader.NoteCount, 3);
    EXPECT_EQ(ProjectHeader.BGFile, "gone.jpg");

    QFile::resize(WorkDir + "VPJ.dat", 1000);
    // An empty string here means that the message checked below was set by this call.
    error.clear();
    EXPECT_FALSE(c->ReadProjectHeader(error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ProjectHeader.NoteCount, 3) << "a short header changes nothing";
    QFile::remove(WorkDir + "VPJ.dat");
    EXPECT_FALSE(c->ReadProjectHeader(error));
}

TEST_F(BoardHeaders, ContentsHeaderOfAnAudioRecording)
{
    PrepareHome({});
    TfrmCanvas *c = StartBoard();
    QTemporaryDir save;
    SaveDir = save.path() + "/";
    // This picture does not exist. Its bare name must still reach the header, while the folder
    // listing at the end shows that no file was made for it.
    Info.LogoFile = "/nowhere/Logo.png";
    Info.LogoPos = 9;
    Info.LogoTrans = 255;
    Info.NoteColor = 16;
    RecordStartNote = 1;
    RecordFirstEventIndex = 0;
    ContentsHeader = {};
    ContentsHeader.MediaKind = 1;

    QString error;
    // With 0 as the first argument the call succeeds but leaves no file; with 1 it writes the
    // header.
    ASSERT_TRUE(c->WriteContentsHeader(0, error));
    EXPECT_FALSE(QFile::exists(SaveDir + "VCN.dat")) << "only contents saves write it";
    ASSERT_TRUE(c->WriteContentsHeader(1, error)) << error.toStdString();
    const Bytes written = ReadBytes(SaveDir + "VCN.dat");
    ASSERT_EQ(written.size(), 851u);
    const double saved = ReadF64(written, 141);
    EXPECT_GE(saved, TodayAsDays());
    // Unlike the project header's fixture, this one takes the version and the logo name as UTF-16
    // strings.
    const Bytes expected = fixtures::ContentsHeaderBytes(
        {.MediaKind = 1,
         .SaveTime = saved,
         .Version = QString::fromStdString(std::string(ProgramVersion)).toStdU16String(),
         .BoardWidth = c->width(),
         .BoardHeight = c->height(),
         .NoteColor = 16,
         .LogoFile = u"Logo.png",
         .LogoTrans = 255,
         .LogoPos = 9,
         .StartNote = 1,
         .FirstEventIndex = 0});
    EXPECT_EQ(Hex(written), Hex(expected));
    EXPECT_EQ(QDir(save.path()).entryList(QDir::Files), QStringList{"VCN.dat"});
}

}  // namespace
