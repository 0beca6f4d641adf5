// Old 4.1.18 and 4.2 projects through the real Open command: the upgraded
// copy beside the old file, its members and records, pages and pen points;
// declining, an existing copy, and hostile old archives.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <QTransform>
#include <gtest/gtest.h>
#include <set>

#include "foundation/archive_headers.h"
#include "foundation/record_streams.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/archive_members.h"
#include "tests/fixtures/legacy_fixtures.h"
#include "tests/fixtures/upgrade_fixtures.h"

namespace {

using namespace canvastest;
using fixtures::OldDraw;
using fixtures::OldPts;

// Answers the board's message boxes: No to the overwrite question when
// keepCopy, else Button; keeps their texts.
class TAnswerer {
public:
    // Create it before the call under test: the boxes open while that call is still running, so
    // only the timer can reach them. Its scope is the span of the answers, since the timer dies
    // with the object; the tests give each step its own block so that two answerers never compete
    // for one box.
    TAnswerer(QMessageBox::StandardButton button, bool keepCopy = false)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button, keepCopy] {
            // done() hides the box, so the visibility check also keeps a box already answered from
            // being recorded a second time while it waits to be destroyed.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    Texts << box->text();
                    const bool overwrite = box->text().contains(QStringLiteral("overwrite"));
                    box->done(keepCopy && overwrite ? QMessageBox::No : button);
                }
        });
        timer_.start(10);
    }
    // In order of appearance, one entry per box, so the size tells how many questions were asked
    // and the first entry is the upgrade question.
    QStringList Texts;

private:
    QTimer timer_;
};

// A file that is missing or cannot be opened gives the same empty array as an empty file, so
// compare the result with known content.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The assertion leaves only this helper when the open fails; the
// calling test goes on.
void Write(const QString &path, const fixtures::Bytes &b)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The upgraded pages are JPEG, which does not keep colours exactly, so each channel may be off by
// up to 23.
bool Near(QRgb a, QColor b)
{
    return std::abs(qRed(a) - b.red()) < 24 && std::abs(qGreen(a) - b.green()) < 24
        && std::abs(qBlue(a) - b.blue()) < 24;
}

class OldProjectUpgrade : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        c->PrepareNew({});
        // Ends in a slash because the tests append bare file names to it.
        out = home + "/Lessons/";
        QDir().mkpath(out);
    }

    // Two pages, a page change, a red stroke of old ID 7 with points (and one
    // point of no stroke), a selection capture on page 2 and a scroll.
    fixtures::OldProject Scenario(const std::string &version)
    {
        // Pages and notes take the board's own size, so the coordinates below can be compared with
        // the opened model and the drawn board without scaling.
        fixtures::OldProject p;
        p.Version = version;
        p.PageWidth = c->width();
        p.PageHeight = c->height();
        p.Pages = {{"201203041506070.bmp", QColor(250, 250, 240), Qt::blue},
                   {"d_201203041506080.bmp", QColor(255, 235, 190), Qt::darkGreen}};
        OldDraw bg;
        bg.Kind = 0;  // background
        bg.EventID = 3;
        bg.BGName = p.Pages[0].Name;
        OldDraw stroke;
        stroke.Kind = 2;  // free pen
        stroke.EventID = 7;
        stroke.MediaPos = 1.5;
        // Here and in PenWidth and VScroll a bit above the low 16 is set on purpose. The upgrade
        // must drop it: 0x10005 has to come back as pen width 5 and 0x10002 as scroll 2.
        stroke.NoteWidth = 0x10000 + c->width();
        stroke.NoteHeight = c->height();
        stroke.isTablet = true;
        stroke.pts[0][0] = 300;
        stroke.pts[0][1] = 200;
        stroke.pts[2][0] = 300;
        stroke.pts[2][1] = 200;
        // Rounding to whole pixels sends a half to the even neighbour: 300.5 becomes 300 and 201.5
        // becomes 202, while 60.4 and 40.6 go to the nearest, 60 and 41. Plain rounding up would
        // give 301 for the first.
        stroke.rects[0][0] = 300.5f;  // halves to even
        stroke.rects[0][1] = 201.5f;
        stroke.rects[0][2] = 60.4f;
        stroke.rects[0][3] = 40.6f;
        for (int k = 0; k < 4; ++k)
            stroke.rects[1][k] = stroke.rects[0][k];
        stroke.PenColor = 0x0000FF;  // red
        stroke.PenWidth = 0x10005;
        stroke.Trans = true;
        stroke.Angle = 12.5f;
        stroke.BGScale = 1.0f;
        stroke.VScroll = 0x10002;
        stroke.HScroll = 4;
        stroke.BGName = p.Pages[0].Name;
        OldDraw pic;
        pic.Kind = 1;  // image
        pic.EventID = 8;
        pic.NoteWidth = c->width();
        pic.NoteHeight = c->height();
        pic.rects[0][2] = pic.rects[1][2] = 32;
        pic.rects[0][3] = pic.rects[1][3] = 24;
        pic.ImageName = "SelCap_201203041506090.bmp";
        pic.BGName = p.Pages[1].Name;
        OldDraw scroll;
        scroll.Kind = 26;
        scroll.EventID = 9;
        scroll.BGName = p.Pages[1].Name;
        p.Draws = {bg, stroke, pic, scroll};
        for (int i = 0; i < 3; ++i) {
            OldPts q;
            q.ParentNum = 7;
            // The three points are a press, a value without a meaning and a release; they must
            // arrive as mobDown, mobNone and mobUp.
            q.MouseAction = i == 0 ? 1 : i == 2 ? 3 : 5;  // 5 is no action
            q.MediaPos = 1.5 + i;
            // The old record holds the pressure as a separate mantissa and sign with exponent, so
            // 0.5 is split here and must read back as 0.5f.
            fixtures::ExtendedParts(0.5, q.PressMantissa, q.PressSignExp);
            q.oPX = q.mPX = 300 + 20 * i;
            q.oPY = q.mPY = 200 + 10 * i;
            p.Pts.push_back(q);
        }
        // No draw has ID 42, so this point must be dropped: four points go in and three are
        // expected in FreePtsList.
        OldPts orphan;
        orphan.ParentNum = 42;
        p.Pts.push_back(orphan);
        // The capture's picture is a member of its own beside the pages; clearing Extra therefore
        // makes an archive whose image event points at nothing.
        p.Extra.push_back({pic.ImageName, fixtures::OldBitmap(32, 24, Qt::darkCyan, Qt::darkCyan)});
        return p;
    }

    QString out;
};

TEST_F(OldProjectUpgrade, YesWritesTheUpgradedCopyBesideTheUntouchedOldFile)
{
    for (const std::string version : {"4.1.18.5", "4.2.0.7"}) {
        SCOPED_TRACE(version);
        const fixtures::OldProject p = Scenario(version);
        const QString old = out + "Lesson.vpj";
        Write(old, fixtures::OldProjectArchive(p));
        const QByteArray oldBytes = FileBytes(old);
        // The second version would otherwise find the copy made by the first and bring up the
        // overwrite question as well.
        QFile::remove(out + "upgrade_Lesson.vpj");
        TAnswerer answers(QMessageBox::Yes);
        ASSERT_TRUE(c->OpenProject(old)) << answers.Texts.join('|').toStdString();
        ASSERT_FALSE(answers.Texts.isEmpty());
        EXPECT_TRUE(answers.Texts[0].startsWith("Lesson.vpj - ")) << answers.Texts[0].toStdString();
        EXPECT_EQ(FileBytes(old), oldBytes);
        const QString beside = out + "upgrade_Lesson.vpj";
        // After the upgrade the document belongs to the new copy, so a later save cannot land on
        // the old file.
        EXPECT_EQ(QString::fromStdString(DocState.FileName), beside);
        EXPECT_EQ(DocState.HasFile, 1);

        const auto members = testzip::ArchiveMembers(beside);
        std::set<QString> names;
        for (const auto &[name, data] : members)
            names.insert(name);
        // Compared as a whole set, so a surplus member fails as well as an absent one. Old names
        // lose the leading 20 of the year and the SelCap_ prefix, and .bmp turns into .jpg:
        // SelCap_201203041506090.bmp becomes 1203041506090.jpg, while d_ stays in front.
        const std::set<QString> expected{
            "EM_0.dat",          "EM_0.xml",      "ED_0.dat",      "ED_0.xml",          "StrData.dat",
            "1203041506090.jpg", "FreePts_0.dat", "FreePts_0.xml", "1203041506070.jpg", "d_1203041506080.jpg",
            "Notes.inx",         "VPJ.dat",       "VPJ.xml",       "ModifyEvent_0.dat", "ModifyEvent_0.xml"};
        EXPECT_EQ(names, expected);
        EXPECT_EQ(members.at("Notes.inx"), QByteArray("1203041506070.jpg\r\nd_1203041506080.jpg\r\n"));
        EXPECT_EQ(members.at("StrData.dat"), QByteArray("1203041506090.jpg\r\n"));
        EXPECT_TRUE(members.at("ModifyEvent_0.dat").isEmpty());
        EXPECT_TRUE(members.at("ModifyEvent_0.xml").contains("<ModifyEvent_0/>"));
        EXPECT_TRUE(members.at("EM_0.xml").contains("<EventMaster_0 ClassName=\"Lesson.vpj\""));
        EXPECT_TRUE(members.at("ED_0.xml").contains("<EventDetail>"));
        EXPECT_TRUE(members.at("ED_0.xml").contains("<EDInfo "));
        EXPECT_TRUE(members.at("FreePts_0.xml").contains("<EventDetail_>"));
        EXPECT_TRUE(members.at("FreePts_0.xml").contains("<FreePenInfo "));
        EXPECT_TRUE(members.at("VPJ.xml").contains("<VpjInfo ModifyDate=\"45000.25\" NoteCount=\"2\""));
        const QByteArray header = members.at("VPJ.dat");
        ASSERT_EQ(header.size(), TProjectHeader::RecordSize);
        const auto h = DecodeProjectHeader(reinterpret_cast<const uint8_t *>(header.constData()), 1368);
        ASSERT_TRUE(h);
        // The copy carries the version of the running program, cut to ten characters, and not the
        // 4.1 or 4.2 of its source.
        EXPECT_EQ(h->Version, std::string(ProgramVersion.substr(0, 10)));
        EXPECT_EQ(h->LogoTrans, 200);

        // The model as opened: kinds mapped, names cut, details and points.
        ASSERT_EQ(EMList[0].Count(), 4);
        // Old kinds 0, 2, 1 and 26 in the order of the draws. Old IDs 3, 7, 8 and 9 are renumbered
        // to the list positions 0 to 3.
        const TEventKind kinds[] = {ekNoteChange, ekFree, ekImage, ekScroll};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(EMList[0][i]->Kind, kinds[i]);
            EXPECT_EQ(EMList[0][i]->EventID, i);
            EXPECT_EQ(EMList[0][i]->TouchIndex, 0);
        }
        EXPECT_EQ(EMList[0][1]->NoteName, "1203041506070");
        EXPECT_EQ(EMList[0][2]->NoteName, "d_1203041506080");
        EXPECT_EQ(EMList[0][1]->VScroll, 2);
        // StrData is an index into the lines of StrData.dat: the image has the only line, 0, and
        // the stroke has none.
        EXPECT_EQ(EMList[0][1]->StrData, NoStrData);
        EXPECT_EQ(EMList[0][2]->StrData, 0);
        EXPECT_FLOAT_EQ(EMList[0][1]->MediaPos, 1.5f);
        // Only the stroke and the image have a detail record; the page change and the scroll add
        // none, so this list is shorter than EMList.
        ASSERT_EQ(EDList[0].Count(), 2);
        const TEventDetail &d = *EDList[0][0];
        EXPECT_EQ(d.EventID, 1);
        EXPECT_EQ(d.OriginRF, (TMyRect{300, 202, 60, 41}));
        EXPECT_EQ(d.PenColor, 0x0000FFu);
        EXPECT_EQ(d.PenWidth, 5);
        EXPECT_EQ(d.Transparent, 127);
        EXPECT_TRUE(d.isTablet);
        EXPECT_FLOAT_EQ(d.Angle, 12.5f);
        ASSERT_EQ(FreePtsList[0].Count(), 3);
        const TMouseBtn actions[] = {mobDown, mobNone, mobUp};
        for (int i = 0; i < 3; ++i) {
            // The old parent 7 is translated to the stroke's new ID, 1, or the points would lose
            // their stroke.
            EXPECT_EQ(FreePtsList[0][i]->EventID, 1);
            EXPECT_EQ(FreePtsList[0][i]->MouseAction, actions[i]);
            EXPECT_FLOAT_EQ(FreePtsList[0][i]->Press, 0.5f);
            EXPECT_EQ(FreePtsList[0][i]->mP, (TMyPoint{300 + 20 * i, 200 + 10 * i}));
        }
        // The pages keep the old pixels.
        ASSERT_EQ(NoteList.size(), 2);
        for (int n = 0; n < 2; ++n) {
            const QImage page(WorkDir + NoteList[n]);
            ASSERT_FALSE(page.isNull());
            EXPECT_TRUE(Near(page.pixel(10, 10), p.Pages[size_t(n)].Paper)) << n;
            EXPECT_TRUE(Near(page.pixel(120, 100), p.Pages[size_t(n)].Mark)) << n;
        }
        // The board draws the upgraded stroke from its records where the old
        // points lie, turned by its angle about its rectangle's centre, half
        // transparent.
        c->UpdateCanvas(true, true);
        const QImage &board = c->MemBMP;
        const QPointF centre = QRectF(300, 202, 60, 41).center();
        // Qt applies the last call first: centre to the origin, turn, then back. The centre is
        // (330, 222.5), so the point (300, 200) has the offset (-30, -22.5) and lands near (306,
        // 194).
        const QTransform turn =
            QTransform().translate(centre.x(), centre.y()).rotate(12.5).translate(-centre.x(), -centre.y());
        for (int i = 0; i < 3; ++i) {
            const QPoint at = turn.map(QPointF(300 + 20 * i, 200 + 10 * i)).toPoint();
            const QRgb px = board.pixel(at);
            // Half-covering red over the paper 250, 250, 240 leaves green and blue near 125 and
            // 120, well under 170, whereas bare paper fails the test.
            EXPECT_TRUE(qRed(px) > 200 && qGreen(px) < 170 && qBlue(px) < 170) << i << ": " << std::hex << px;
        }
        // This spot lies inside the stroke's rectangle but off its line, so a filled rectangle
        // would be caught here.
        EXPECT_TRUE(Near(board.pixel(320, 240), p.Pages[0].Paper));
    }
}

TEST_F(OldProjectUpgrade, NoWritesNothingAndAnExistingCopyIsReplacedOnlyOnYes)
{
    const QString old = out + "Lesson.vpj";
    const QString beside = out + "upgrade_Lesson.vpj";
    Write(old, fixtures::OldProjectArchive(Scenario("4.2.0.7")));
    {
        // Declining must leave the open document alone too, which the unchanged event count shows.
        const int before = EMList[0].Count();
        TAnswerer answers(QMessageBox::No);
        EXPECT_FALSE(c->OpenProject(old));
        EXPECT_FALSE(QFileInfo::exists(beside));
        EXPECT_EQ(EMList[0].Count(), before);
    }
    Write(beside, {'k', 'e', 'e', 'p'});
    {
        TAnswerer answers(QMessageBox::Yes, true);
        ASSERT_TRUE(c->OpenProject(old));
        // The upgrade question and then the overwrite question. No to the second still opens the
        // project, but only in memory.
        EXPECT_EQ(answers.Texts.size(), 2);
        EXPECT_EQ(FileBytes(beside), QByteArray("keep"));
        EXPECT_EQ(DocState.HasFile, 0);  // nothing beside: no file of its own
        EXPECT_EQ(EMList[0].Count(), 4);
    }
    {
        TAnswerer answers(QMessageBox::Yes);
        ASSERT_TRUE(c->OpenProject(old));
        EXPECT_NE(FileBytes(beside), QByteArray("keep"));
        EXPECT_EQ(QString::fromStdString(DocState.FileName), beside);
    }
    // A copy that cannot be written (here a folder in its place) opens unsaved.
    QFile::remove(beside);
    // A folder with the copy's name makes the write fail although the user agreed. The project
    // must still open, marked as modified because nothing on disk holds the upgrade.
    ASSERT_TRUE(QDir().mkpath(beside));
    {
        TAnswerer answers(QMessageBox::Yes);
        ASSERT_TRUE(c->OpenProject(old));
        EXPECT_EQ(DocState.HasFile, 0);
        EXPECT_TRUE(DocState.Modified);
    }
}

TEST_F(OldProjectUpgrade, ProjectWithoutEventsAndIdsWithGapsKeepEveryPoint)
{
    fixtures::OldProject p = Scenario("4.1.18.5");
    // An ID far beyond the number of events shows that parents are looked up by ID: taking 100 as
    // a position, or as an offset from the first ID, would miss the stroke at position 1.
    p.Draws[1].EventID = 100;  // IDs 3, 100, 8, 9
    for (OldPts &q : p.Pts)
        if (q.ParentNum == 7)
            q.ParentNum = 100;
    const QString old = out + "Gap.vpj";
    Write(old, fixtures::OldProjectArchive(p));
    TAnswerer answers(QMessageBox::Yes);
    ASSERT_TRUE(c->OpenProject(old));
    ASSERT_EQ(FreePtsList[0].Count(), 3);
    EXPECT_EQ(FreePtsList[0][2]->EventID, 1);

    // Same file name again, now with pages only. The event members are left out when there are no
    // events, while the points, strings and modify lists are written even when empty.
    p.Draws.clear();
    p.Pts.clear();
    p.Extra.clear();
    Write(old, fixtures::OldProjectArchive(p));
    ASSERT_TRUE(c->OpenProject(old));
    const auto members = testzip::ArchiveMembers(out + "upgrade_Gap.vpj");
    EXPECT_FALSE(members.contains("EM_0.dat"));
    EXPECT_FALSE(members.contains("ED_0.dat"));
    for (const char *name : {"FreePts_0.dat", "StrData.dat", "ModifyEvent_0.dat"})
        EXPECT_TRUE(members.contains(name)) << name;
}

TEST_F(OldProjectUpgrade, HostileOldArchivesAreRefusedAndLeaveTheDocument)
{
    struct TCase {
        const char *What;
        void (*Spoil)(fixtures::OldProject &);
    };
    // Each entry spoils one thing in an otherwise valid project, so a refusal can be traced to it.
    // The lambdas capture nothing, which lets them convert to the plain function pointer.
    const TCase cases[] = {
        {"picture name with a folder", [](fixtures::OldProject &p) { p.Draws[2].ImageName = "../SelCap_20x.bmp"; }},
        {"plain picture name climbing", [](fixtures::OldProject &p) { p.Draws[2].ImageName = "../../x.png"; }},
        {"short capture name", [](fixtures::OldProject &p) { p.Draws[2].ImageName = "SelCap_"; }},
        {"page name with a folder", [](fixtures::OldProject &p) { p.NotesLines = {"../201203041506070.bmp"}; }},
        {"missing page", [](fixtures::OldProject &p) { p.Omit = {"d_201203041506080.bmp"}; }},
        {"missing points", [](fixtures::OldProject &p) { p.Omit = {"Pts.evt"}; }},
        {"missing events", [](fixtures::OldProject &p) { p.Omit = {"MainEvt.evt"}; }},
        {"missing capture", [](fixtures::OldProject &p) { p.Extra.clear(); }},
        {"page not a picture",
         [](fixtures::OldProject &p) {
             // The listed member exists but holds a single byte, which sets this case apart from
             // the missing page.
             p.Extra.push_back({"x", {1}});
             p.NotesLines = {"x"};
         }},
    };
    const QString old = out + "Bad.vpj";
    for (const TCase &k : cases) {
        SCOPED_TRACE(k.What);
        // Every case starts from a new document, so the count and HasFile checks below do not
        // depend on the case before.
        c->PrepareNew({});
        fixtures::OldProject p = Scenario("4.1.18.5");
        k.Spoil(p);
        Write(old, fixtures::OldProjectArchive(p));
        const QByteArray oldBytes = FileBytes(old);
        // Taken before the open: a refused archive must not have replaced or added to any of the
        // events by the time the error is shown.
        const int before = EMList[0].Count();
        TAnswerer answers(QMessageBox::Yes);
        EXPECT_FALSE(c->OpenProject(old));
        EXPECT_EQ(answers.Texts.size(), 2);  // the question, then the error
        EXPECT_FALSE(QFileInfo::exists(out + "upgrade_Bad.vpj"));
        EXPECT_EQ(FileBytes(old), oldBytes);
        EXPECT_EQ(EMList[0].Count(), before);
        EXPECT_EQ(DocState.HasFile, 0);
    }
}

}  // namespace
