// Reading the record files of the two earlier lesson formats into the lists:
// the main user, the additional users' files where they exist, a missing
// main file, and the short layout of format 4.1.17.10.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "player/modules/types41.h"
#include "tests/fixtures/legacy_fixtures.h"

namespace {

using namespace fixtures;

OldDraw Draw(int eventId, uint8_t kind, double mediaPos)
{
    OldDraw d;
    d.Kind = kind;
    d.EventID = eventId;
    d.MediaPos = mediaPos;
    d.NoteIndex = 1;
    d.NoteWidth = 400;
    d.NoteHeight = 300;
    d.PenColor = 0x000000FF;
    d.PenWidth = 3;
    d.ImageName = "Pic" + std::to_string(eventId) + ".png";
    d.VScroll = 11;
    d.HScroll = eventId * 1000 + 7;  // last field of the short form
    d.BGName = "Note1.jpg";
    return d;
}

// One user's records, numbered from base so that users differ: two main
// events, a detail for each (stored as drawn), three headers, two points of
// the first event and three recorded points of its detail.
OldUserRecords Records(int base)
{
    OldUserRecords r;
    r.Main = {Draw(base + 1, 2, -1), Draw(base + 2, 5, 1.25)};
    for (const OldDraw &m : r.Main)
        r.Details.push_back({.Draw = m, .DetailID = m.EventID * 10, .DefaultNote = true, .Drawed = true});
    r.Headers = {{.EventID = 1, .MainID = base + 1, .Drawed = true, .MediaPos = 0.5},
                 {.EventID = 2, .MainID = base + 2, .MediaPos = 1.25},
                 {.EventID = 3, .MainID = base + 2, .MediaPos = 2.0}};
    for (int i = 0; i < 2; ++i) {
        OldPts p;
        p.ParentNum = base + 1;
        p.MediaPos = -1;
        p.MouseAction = uint8_t(i == 0 ? makDown : makUp);
        ExtendedParts(2.5 + i, p.PressMantissa, p.PressSignExp);
        p.mPX = 10 + i;
        p.mPY = 20 + i;
        r.Pts.push_back(p);
    }
    for (int i = 0; i < 3; ++i) {
        OldRecPts p;
        p.ParentNum = base + 1;
        p.DetailParentNum = (base + 1) * 10;
        p.MediaPos = 0.5 + 0.1 * i;
        p.MouseAction = uint8_t(makDown + i);
        ExtendedParts(0.75 * (i + 1), p.PressMantissa, p.PressSignExp);
        p.mPX = 100 + i;
        p.mPY = 200 + i;
        p.Drawed = true;
        r.RecPts.push_back(p);
    }
    return r;
}

// The lesson's members written into a fresh folder, as the player extracts them.
struct TFolder {
    explicit TFolder(const OldLesson &l)
    {
        for (const ZipMember &m : OldMembers(l))
            EXPECT_TRUE(WriteFile(dir.filePath(QString::fromStdString(m.Name)).toStdString(), m.Data));
    }
    bool Load(player::TRecordLayout41 layout)
    {
        return player::LoadRecordFiles41(dir.path() + "/", layout, users, error);
    }
    QTemporaryDir dir;
    player::TUsers41 users;
    QString error;
};

OldLesson Lesson(const std::string &version)
{
    OldLesson l;
    l.Version = version;
    l.SoundBuffers = 0;
    l.Main = Records(0);
    return l;
}

const char *const MainFiles[] = {"MainEvt.evt", "RecDetail.evt", "RecHeader.evt", "Pts.evt", "RecPts.evt"};

std::vector<ZipMember> UserFiles(const OldUserRecords &r, int user, bool full)
{
    OldLesson l;
    l.Version = full ? "4.1.18.2" : "4.1.17.10";
    l.SoundBuffers = 0;
    l.Main = r;
    std::vector<ZipMember> out;
    for (ZipMember m : OldMembers(l)) {
        const auto dot = m.Name.rfind(".evt");
        if (dot == std::string::npos)
            continue;
        m.Name.insert(dot, "_User" + std::to_string(user));
        out.push_back(m);
    }
    return out;
}

// Everything the lists hold of one user against the records written.
void ExpectUser(const player::TUserLists41 &got, const OldUserRecords &want, bool withNames)
{
    ASSERT_EQ(got.DrawObjList.size(), want.Main.size());
    ASSERT_EQ(got.RecDetailList.size(), want.Details.size());
    ASSERT_EQ(got.RecHeaderList.size(), want.Headers.size());
    ASSERT_EQ(got.PointsList.size(), want.Pts.size());
    ASSERT_EQ(got.RecPointsList.size(), want.RecPts.size());
    const std::string bgName = withNames ? "Note1.jpg" : "";
    for (size_t i = 0; i < want.Main.size(); ++i) {
        const player::TDrawObj &o = got.DrawObjList[i];
        const OldDraw &w = want.Main[i];
        EXPECT_EQ(int(o.Kind), w.Kind);
        EXPECT_EQ(o.EventID, w.EventID);
        EXPECT_EQ(o.MediaPos, w.MediaPos);
        EXPECT_EQ(o.PenColor, w.PenColor);
        EXPECT_EQ(o.ImageName, w.ImageName);
        EXPECT_EQ(o.HScroll, w.HScroll);
        EXPECT_EQ(o.BGName, bgName);
        EXPECT_FALSE(o.DefaultNote);
    }
    for (size_t i = 0; i < want.Details.size(); ++i) {
        const player::TRecDetailObj &o = got.RecDetailList[i];
        const OldDetail &w = want.Details[i];
        EXPECT_EQ(o.EventID, w.Draw.EventID);
        EXPECT_EQ(o.DetailID, w.DetailID);
        EXPECT_EQ(o.MediaPos, w.Draw.MediaPos);
        EXPECT_EQ(o.NoteIndex, w.Draw.NoteIndex);
        EXPECT_EQ(o.HScroll, w.Draw.HScroll);
        EXPECT_EQ(o.BGName, bgName);
        // Stored as true; the player's own marks start false.
        EXPECT_FALSE(o.DefaultNote);
        EXPECT_FALSE(o.Drawed);
    }
    for (size_t i = 0; i < want.Headers.size(); ++i) {
        EXPECT_EQ(got.RecHeaderList[i].MainID, want.Headers[i].MainID);
        EXPECT_EQ(got.RecHeaderList[i].MediaPos, want.Headers[i].MediaPos);
    }
    for (size_t i = 0; i < want.Pts.size(); ++i) {
        EXPECT_EQ(got.PointsList[i].ParentNum, want.Pts[i].ParentNum);
        EXPECT_EQ(got.PointsList[i].Press, 2.5 + double(i));
        EXPECT_EQ(int(got.PointsList[i].MouseAction), want.Pts[i].MouseAction);
        EXPECT_EQ(got.PointsList[i].mPY, want.Pts[i].mPY);
    }
    for (size_t i = 0; i < want.RecPts.size(); ++i) {
        const player::TRecPoints &o = got.RecPointsList[i];
        EXPECT_EQ(o.DetailParentNum, want.RecPts[i].DetailParentNum);
        EXPECT_EQ(o.MediaPos, want.RecPts[i].MediaPos);
        EXPECT_EQ(o.Press, 0.75 * double(i + 1));
        EXPECT_EQ(o.mPX, want.RecPts[i].mPX);
        EXPECT_FALSE(o.Drawed);
    }
}

bool UserEmpty(const player::TUserLists41 &u)
{
    return u.DrawObjList.empty() && u.RecDetailList.empty() && u.RecHeaderList.empty() && u.PointsList.empty()
        && u.RecPointsList.empty();
}

TEST(Types41Test, MainUserOnlyFillsTheMainLists)
{
    TFolder f(Lesson("4.1.18.2"));
    ASSERT_TRUE(f.Load(player::TRecordLayout41::v41181)) << f.error.toStdString();
    ExpectUser(f.users[0], Records(0), true);
    for (int u = 1; u < player::UserCount41; ++u)
        EXPECT_TRUE(UserEmpty(f.users[size_t(u)])) << "user " << u;
}

// Only the second user's files, one of them missing: that user's lists are
// filled from the files there are, the others stay empty.
TEST(Types41Test, UserFilesAreReadWhereTheyExist)
{
    OldLesson l = Lesson("4.2.0.7");
    OldUserRecords second = Records(50);
    for (const ZipMember &m : UserFiles(second, 2, true))
        if (m.Name != "RecPts_User2.evt")
            l.Extra.push_back(m);
    TFolder f(l);
    ASSERT_TRUE(f.Load(player::TRecordLayout41::v41181)) << f.error.toStdString();
    ExpectUser(f.users[0], Records(0), true);
    second.RecPts.clear();
    ExpectUser(f.users[2], second, true);
    EXPECT_TRUE(UserEmpty(f.users[1]));
    EXPECT_TRUE(UserEmpty(f.users[3]));
}

// The fixture's users go to "_User1" .. "_User3" in order.
TEST(Types41Test, ThreeUsersFromTheLessonWriter)
{
    OldLesson l = Lesson("4.1.18.2");
    l.Users = {Records(100), Records(200), Records(300)};
    TFolder f(l);
    ASSERT_TRUE(f.Load(player::TRecordLayout41::v41181)) << f.error.toStdString();
    for (int u = 0; u < player::UserCount41; ++u) {
        SCOPED_TRACE(u);
        ExpectUser(f.users[size_t(u)], Records(100 * u), true);
    }
}

// A missing main file fails the load with its name; the files before it in
// the reading order (each main file followed by the users') stay read.
TEST(Types41Test, MissingMainFileFailsNamingIt)
{
    for (const auto layout : {player::TRecordLayout41::v41181, player::TRecordLayout41::v411710}) {
        const bool full = layout == player::TRecordLayout41::v41181;
        for (size_t missing = 0; missing < std::size(MainFiles); ++missing) {
            SCOPED_TRACE(std::string(MainFiles[missing]) + (full ? " 4.1.18" : " 4.1.17.10"));
            OldLesson l = Lesson(full ? "4.1.18.2" : "4.1.17.10");
            l.Users = {Records(100)};
            l.Omit = {MainFiles[missing]};
            TFolder f(l);
            EXPECT_FALSE(f.Load(layout));
            EXPECT_TRUE(f.error.contains(QString::fromLatin1(MainFiles[missing]))) << f.error.toStdString();
            const player::TUserLists41 &main = f.users[0];
            const size_t counts[] = {main.DrawObjList.size(), main.RecDetailList.size(), main.RecHeaderList.size(),
                                     main.PointsList.size(), main.RecPointsList.size()};
            const size_t written[] = {2, 2, 3, 2, 3};
            for (size_t k = 0; k < std::size(MainFiles); ++k)
                EXPECT_EQ(counts[k], k < missing ? written[k] : 0u) << MainFiles[k];
            const bool userMainRead = full && missing > 0;
            EXPECT_EQ(f.users[1].DrawObjList.size(), userMainRead ? 2u : 0u);
        }
    }
}

// A folder where a record file should be: a main user's fails the load with
// its name, a user's is passed over like a missing one.
TEST(Types41Test, FolderInPlaceOfARecordFile)
{
    OldLesson l = Lesson("4.1.18.2");
    l.Users = {Records(100)};
    l.Omit = {"Pts_User1.evt"};
    {
        TFolder f(l);
        ASSERT_TRUE(QDir(f.dir.path()).mkdir("Pts_User1.evt"));
        ASSERT_TRUE(f.Load(player::TRecordLayout41::v41181)) << f.error.toStdString();
        EXPECT_EQ(f.users[1].RecPointsList.size(), 3u);
        EXPECT_TRUE(f.users[1].PointsList.empty());
    }
    l.Omit = {"Pts.evt"};
    TFolder f(l);
    ASSERT_TRUE(QDir(f.dir.path()).mkdir("Pts.evt"));
    EXPECT_FALSE(f.Load(player::TRecordLayout41::v41181));
    EXPECT_TRUE(f.error.contains("Pts.evt")) << f.error.toStdString();
    EXPECT_EQ(f.users[0].RecHeaderList.size(), 3u);
    EXPECT_TRUE(f.users[0].PointsList.empty());
}

// Format 4.1.17.10: the 467- and 473-byte records are read (no names), and
// "_User" files lying in the folder are never read.
TEST(Types41Test, ShortLayoutReadsShortRecordsAndNoUsers)
{
    OldLesson l = Lesson("4.1.17.10");
    for (int u = 1; u <= 3; ++u)
        for (const ZipMember &m : UserFiles(Records(100 * u), u, false))
            l.Extra.push_back(m);
    TFolder f(l);
    ASSERT_EQ(QFileInfo(f.dir.filePath("MainEvt.evt")).size(), 2 * 467);
    ASSERT_EQ(QFileInfo(f.dir.filePath("RecDetail.evt")).size(), 2 * 473);
    ASSERT_TRUE(QFileInfo::exists(f.dir.filePath("MainEvt_User1.evt")));
    ASSERT_TRUE(f.Load(player::TRecordLayout41::v411710)) << f.error.toStdString();
    ExpectUser(f.users[0], Records(0), false);
    for (int u = 1; u < player::UserCount41; ++u)
        EXPECT_TRUE(UserEmpty(f.users[size_t(u)])) << "user " << u;
}

}  // namespace
