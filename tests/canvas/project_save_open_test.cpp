// Saving and opening projects on a real board: the archive's members and
// sizes, a reopen giving the same model and pages, another board size,
// hostile archives and failing saves that leave everything as it was, and
// the commands refused while archive work runs.
#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMessageBox>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <zip.h>

#include <csignal>

#include "canvas/doc_records.h"
#include "foundation/archive_headers.h"
#include "foundation/record_streams.h"
#include "platform/codepage.h"
#include "platform/rounding.h"
#include "tests/canvas/canvas_fixture.h"
#include "tests/common/archive_members.h"
#include "tests/fixtures/record_fixtures.h"

namespace {

using namespace canvastest;
using namespace testzip;

// Answers every message box of the board with Button and keeps its texts.
class TMsgAnswerer {
public:
    explicit TMsgAnswerer(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    Texts << box->text();
                    box->done(button);
                }
        });
        timer_.start(10);
    }
    QStringList Texts;

private:
    QTimer timer_;
};

// Each member's size by name.
std::map<QString, qint64> Members(const QString &archive)
{
    std::map<QString, qint64> out;
    for (const auto &[name, data] : ArchiveMembers(archive))
        out[name] = data.size();
    return out;
}

QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Names and hashes of the files of a folder.
std::map<QString, QByteArray> Snapshot(const QString &dir)
{
    std::map<QString, QByteArray> out;
    for (const QString &n : QDir(dir).entryList(QDir::Files))
        out[n] = QCryptographicHash::hash(FileBytes(dir + n), QCryptographicHash::Md5);
    return out;
}

// Mean and largest per-channel difference of two images of one size.
std::pair<double, int> Difference(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                sum += std::abs(d);
                worst = std::max(worst, std::abs(d));
            }
        }
    return {sum / (3.0 * x.width() * x.height()), worst};
}

class ProjectSaveOpen : public ShownBoard {
protected:
    void SetUp() override
    {
        ShownBoard::SetUp();
        NoLogoNorBackground();
        c->PrepareNew({});
        out = home + "/Lessons/";
        QDir().mkpath(out);
    }

    TEventDetail *Add(int slot, TEventKind kind, TMyRect r, int noteW, int noteH, int note = 0)
    {
        TEventMaster *em = NewEventMaster(slot, kind, 0, scrivo::cp::ToAnsi(NoteList[note]), 1, 0, 0);
        TEventDetail *d = AddDetail(em, r, RGBColor(200, 0, 0), 4);
        d->NoteWidth = uint16_t(noteW);
        d->NoteHeight = uint16_t(noteH);
        if (kind == ekImage)
            em->StrData = 0;
        return d;
    }
    void Stroke(int slot, int x, int y)
    {
        TEventDetail *d = Add(slot, ekFree, {x, y, 60, 40}, c->width(), c->height());
        for (int i = 0; i < 5; ++i) {
            const TMouseBtn action = i == 0 ? mobDown : i == 4 ? mobUp : mobMove;
            AddPenPoint(slot, d->EventID, action, x + i * 15, y + i * 10)->Press = 0.5f;
        }
    }
    // Pages drawn like paper of three kinds: plain shade, lined, squared.
    void PaintPage(int note, int kind)
    {
        QImage page(WorkDir + NoteList[note]);
        const QColor paper[] = {QColor(250, 250, 240), QColor(255, 235, 190), QColor(210, 230, 255)};
        page.fill(paper[kind]);
        QPainter p(&page);
        p.setPen(QPen(QColor(120, 150, 220), 2));
        for (int y = 40; kind >= 1 && y < page.height(); y += 40)
            p.drawLine(0, y, page.width(), y);
        for (int x = 40; kind == 2 && x < page.width(); x += 40)
            p.drawLine(x, 0, x, page.height());
        p.end();
        ASSERT_TRUE(page.save(WorkDir + NoteList[note], "BMP"));
    }
    // Three pages, strokes of slots 0 and 3, figures and a picture.
    void MakeDocument()
    {
        for (int i = 0; i < 2; ++i) {
            QThread::msleep(3);  // page names are made from the time
            c->LoadNote(1);
        }
        for (int note = 0; note < 3; ++note)
            PaintPage(note, note);
        Stroke(0, 100, 100);
        Stroke(3, 300, 200);
        Add(0, ekRect, {400, 300, 120, 80}, c->width(), c->height(), 1);
        Add(3, ekLine, {50, 500, 200, 10}, c->width(), c->height(), 2);
        QImage pic(32, 24, QImage::Format_RGB32);
        pic.fill(Qt::darkCyan);
        ASSERT_TRUE(pic.save(WorkDir + "i_pic.png"));
        StrDataList = {"i_pic.png"};
        Add(0, ekImage, {600, 100, 64, 48}, c->width(), c->height());
        DocState.Modified = true;
    }

    QString out;
};

TEST_F(ProjectSaveOpen, SavedArchiveHoldsTheMembersAndReopensAsTheSameModelAndPages)
{
    MakeDocument();
    const QString path = out + "lesson one.vpj";
    ASSERT_TRUE(c->SaveDoc(path, 0));
    EXPECT_FALSE(DocState.Modified);
    EXPECT_TRUE(QDir(SaveDir).isEmpty());

    std::map<QString, qint64> expected;
    qint64 notesSize = 0;
    for (const QString &n : NoteList) {
        const QString jpg = QFileInfo(n).completeBaseName() + ".jpg";
        notesSize += jpg.size() + 2;
        expected[jpg] = -1;
    }
    for (int slot : {0, 3}) {
        const QString s = QString::number(slot);
        expected["EM_" + s + ".dat"] = EMList[slot].Count() * TEMInfo::RecordSize;
        expected["ED_" + s + ".dat"] = EDList[slot].Count() * TEDInfo::RecordSize;
        expected["FreePts_" + s + ".dat"] = FreePtsList[slot].Count() * TFreePenInfo::RecordSize;
        expected["ModifyEvent_" + s + ".dat"] = 0;
        expected["ErasePts_" + s + ".dat"] = 0;
        expected["EDSub_" + s + ".dat"] = 0;
        for (const char *twin : {"EM_", "ED_", "FreePts_", "EDSub_"})
            expected[twin + s + ".xml"] = -1;
    }
    expected["VPJ.dat"] = TProjectHeader::RecordSize;
    expected["Notes.inx"] = notesSize;
    expected["StrData.dat"] = QString("i_pic.png\r\n").size();
    expected["i_pic.png"] = QFileInfo(WorkDir + "i_pic.png").size();
    const auto members = Members(path);
    ASSERT_EQ(members.size(), expected.size());
    for (const auto &[name, size] : expected) {
        ASSERT_TRUE(members.count(name)) << name.toStdString();
        if (size >= 0)
            EXPECT_EQ(members.at(name), size) << name.toStdString();
        else
            EXPECT_GT(members.at(name), 0) << name.toStdString();
    }

    // The model and the pages as saved; then the document is changed and replaced by the open.
    std::vector<TEventMaster> masters;
    std::vector<TEventDetail> details;
    for (int slot = 0; slot < SlotCount; ++slot) {
        for (const TEventMaster *m : EMList[slot])
            masters.push_back(*m), masters.back().Group = {};
        for (const TEventDetail *d : EDList[slot]) {
            // Files keep no corners: an opened object, upright here, takes its rectangle's.
            const TMyRect &b = d->BoundRF;
            const float x = float(b.X), y = float(b.Y), x1 = float(b.X + b.Width), y1 = float(b.Y + b.Height);
            details.push_back(*d);
            details.back().mRPts = {TPointF{x, y}, TPointF{x1, y}, TPointF{x1, y1}, TPointF{x, y1}};
        }
    }
    const int points = FreePtsList[0].Count() + FreePtsList[3].Count();
    const QStringList notes = NoteList;
    std::vector<QImage> pages;
    for (const QString &n : NoteList)
        pages.emplace_back(WorkDir + n);
    Stroke(5, 10, 10);

    ASSERT_TRUE(c->OpenProject(path));
    EXPECT_EQ(NoteList, notes);
    EXPECT_EQ(StrDataList, QStringList{"i_pic.png"});
    EXPECT_TRUE(QFile::exists(WorkDir + "i_pic.png"));
    std::vector<TEventMaster> readMasters;
    std::vector<TEventDetail> readDetails;
    for (int slot = 0; slot < SlotCount; ++slot) {
        for (const TEventMaster *m : EMList[slot])
            readMasters.push_back(*m);
        for (const TEventDetail *d : EDList[slot])
            readDetails.push_back(*d);
    }
    EXPECT_EQ(readMasters, masters);
    EXPECT_EQ(readDetails, details);
    EXPECT_EQ(FreePtsList[0].Count() + FreePtsList[3].Count(), points);
    EXPECT_TRUE(FreePtsList[5].IsEmpty());
    for (size_t i = 0; i < pages.size(); ++i) {
        const QImage back(WorkDir + NoteList[int(i)]);
        ASSERT_EQ(back.size(), pages[i].size());
        const auto [mean, worst] = Difference(back, pages[i]);
        EXPECT_LT(mean, 5.0) << i;
        EXPECT_LT(worst, 128) << i;
        EXPECT_GT(Difference(back, pages[(i + 1) % pages.size()]).first, 10.0) << i;
    }
    EXPECT_EQ(DocState.HasFile, 1);
    EXPECT_EQ(QString::fromStdString(DocState.FileName), path);
    EXPECT_FALSE(DocState.Modified);
    EXPECT_EQ(c->CurrNote(), 1);
    EXPECT_EQ(QString::fromStdString(ProjectHeader.Version), QString::fromLatin1(ProgramVersion.data()));
}

TEST_F(ProjectSaveOpen, ContentsArchiveAddsItsHeaderAndLeavesTheDocumentState)
{
    MakeDocument();
    const QString path = out + "lesson.vcn";
    ASSERT_TRUE(c->SaveDoc(path, 1));
    const auto members = Members(path);
    ASSERT_TRUE(members.count("VCN.dat") && members.count("VPJ.dat") && members.count("Notes.inx"));
    EXPECT_EQ(members.at("VCN.dat"), TContentsHeader::RecordSize);
    EXPECT_EQ(members.at("VPJ.dat"), TProjectHeader::RecordSize);
    EXPECT_TRUE(DocState.Modified);
    EXPECT_EQ(DocState.HasFile, 0);
    EXPECT_TRUE(QDir(SaveDir).isEmpty());
}

TEST_F(ProjectSaveOpen, ProjectFromASmallerBoardIsRescaledAndA200PercentObjectLandsWhereDrawn)
{
    const QSize full = c->size();
    c->setGeometry(0, 0, 800, 600);
    QApplication::processEvents();
    c->PrepareNew({});
    ASSERT_EQ(QImage(WorkDir + NoteList[0]).size(), QSize(800, 600));
    QImage page(WorkDir + NoteList[0]);
    QPainter(&page).fillRect(0, 0, 400, 600, Qt::red);  // NOLINT(bugprone-unused-raii)
    page.save(WorkDir + NoteList[0], "BMP");
    Add(0, ekRect, {100, 100, 200, 100}, 800, 600);
    Add(0, ekRect, {200, 200, 400, 200}, 1600, 1200);  // drawn while zoomed to 200 %
    const QString path = out + "small.vpj";
    ASSERT_TRUE(c->SaveDoc(path, 0));

    c->setGeometry(TfrmCanvas::BoardScreenRect());
    QApplication::processEvents();
    ASSERT_EQ(c->size(), full);
    c->PrepareNew({});
    ASSERT_TRUE(c->OpenProject(path));
    const double sx = full.width() / 800.0, sy = full.height() / 600.0;
    const TMyRect want{scrivo::RoundHalfEven(100 * sx), scrivo::RoundHalfEven(100 * sy),
                       uint16_t(scrivo::RoundHalfEven(200 * sx)), uint16_t(scrivo::RoundHalfEven(100 * sy))};
    ASSERT_EQ(EDList[0].Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TEventDetail &d = *EDList[0][i];
        EXPECT_EQ(d.OriginRF.X, want.X) << i;
        EXPECT_EQ(d.OriginRF.Y, want.Y) << i;
        EXPECT_EQ(d.OriginRF.Width, want.Width) << i;
        EXPECT_EQ(d.OriginRF.Height, want.Height) << i;
    }
    EXPECT_EQ(EDList[0][0]->NoteWidth, full.width());
    EXPECT_EQ(EDList[0][1]->NoteWidth, full.width());
    EXPECT_EQ(EDList[0][1]->NoteHeight, full.height());
    const QImage opened(WorkDir + NoteList[0]);
    ASSERT_EQ(opened.size(), full);
    EXPECT_GT(qRed(opened.pixel(full.width() / 4, full.height() / 2)), 200);
    EXPECT_LT(qRed(opened.pixel(full.width() * 3 / 4, full.height() / 2)), 100);
}

// ---------------------------------------------------------------- hostile archives

struct TMember {
    QByteArray Name, Data;
    bool Link = false;
};

QByteArray Header(const std::string &version)
{
    TProjectHeader h;
    h.Version = version;
    h.NoteCount = 1;
    const auto b = EncodeProjectHeader(h);
    return {reinterpret_cast<const char *>(b.data()), qsizetype(b.size())};
}

QByteArray Jpeg()
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return b;
}

std::vector<TMember> GoodMembers(const std::string &version = std::string(ProgramVersion))
{
    return {{"VPJ.dat", Header(version)}, {"Notes.inx", "p.jpg\r\n"}, {"StrData.dat", ""}, {"p.jpg", Jpeg()}};
}

void WriteZip(const QString &path, const std::vector<TMember> &members)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_TRUE(z);
    for (const TMember &m : members) {
        zip_source_t *s = zip_source_buffer(z, m.Data.constData(), zip_uint64_t(m.Data.size()), 0);
        const zip_int64_t i = zip_file_add(z, m.Name.constData(), s, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << m.Name.constData();
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        if (m.Link)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

// Sets the sizes of member name in its local and central headers to size.
void ClaimSize(const QString &path, const QByteArray &name, uint32_t size)
{
    QByteArray b = FileBytes(path);
    for (const auto &[sig, sizeAt] : {std::pair{QByteArray("PK\x03\x04", 4), 18}, {QByteArray("PK\x01\x02", 4), 20}})
        for (qsizetype at = b.indexOf(sig); at >= 0; at = b.indexOf(sig, at + 1)) {
            const qsizetype nameAt = at + (sig[2] == 3 ? 30 : 46);
            if (b.mid(nameAt, name.size()) != name)
                continue;
            for (int k = 0; k < 4; ++k)
                b[at + sizeAt + 4 + k] = char((size >> (8 * k)) & 0xFF);  // uncompressed size
        }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

TEST_F(ProjectSaveOpen, HostileArchivesAreRefusedAndLeaveTheOpenDocumentUntouched)
{
    Stroke(0, 120, 120);
    const QString own = out + "own.vpj";
    ASSERT_TRUE(c->SaveDoc(own, 0));
    const TDocState state = DocState;
    const QStringList notes = NoteList;
    const int masters = EMList[0].Count();
    const auto work = Snapshot(WorkDir);

    struct TCase {
        const char *What;
        std::function<void(std::vector<TMember> &)> Change;
        bool Silent = false;
        bool Asks = false;  // the upgrade question, declined
    };
    const auto add = [](const char *name, const char *data, bool link = false) {
        return [=](std::vector<TMember> &m) { m.push_back({name, data, link}); };
    };
    const auto notesInx = [](const char *text) { return [=](std::vector<TMember> &m) { m[1].Data = text; }; };
    // clang-format off
    const std::vector<TCase> cases = {
        {"zip-slip name", add("../evil.txt", "x")},
        {"name in a folder", add("sub/evil.txt", "x")},
        {"absolute name", add("/tmp/evil.txt", "x")},
        {"symlink member", add("evil.txt", "/etc/passwd", true)},
        {"missing header", [](auto &m) { m.erase(m.begin()); }},
        {"missing page list", [](auto &m) { m.erase(m.begin() + 1); }},
        {"missing picture list", [](auto &m) { m.erase(m.begin() + 2); }},
        {"missing page", [](auto &m) { m.pop_back(); }},
        {"page that is no picture", [](auto &m) { m[3].Data = "not a jpeg"; }},
        {"no pages", notesInx("")},
        {"page list naming a path", notesInx("../../etc/passwd\r\n")},
        {"page list with garbage", notesInx("p.jpg\r\n\x01\x02\xff\r\n")},
        {"truncated record file", add("EM_0.dat", "0123456789")},
        {"empty version", [](auto &m) { m[0].Data = Header(""); }},
        {"version not a number", [](auto &m) { m[0].Data = Header("4.x.1.2"); }},
        {"older format 4.1.18.1", [](auto &m) { m[0].Data = Header("4.1.18.1"); }, false, true},
        {"older format 4.2.0.5", [](auto &m) { m[0].Data = Header("4.2.0.5"); }, false, true},
        {"version 3.9", [](auto &m) { m[0].Data = Header("3.9.0.0"); }, true},
        {"version 5.0", [](auto &m) { m[0].Data = Header("5.0.0.1"); }, true},
    };
    // clang-format on
    const QString bad = out + "bad.vpj";
    const auto check = [&](const std::string &what, bool silent, bool asks = false) {
        TMsgAnswerer answers(QMessageBox::Ok);
        EXPECT_FALSE(c->OpenProject(bad)) << what;
        QApplication::processEvents();
        EXPECT_EQ(answers.Texts.size(), silent ? 0 : 1) << what;
        if (!silent && !answers.Texts.isEmpty()) {
            EXPECT_TRUE(answers.Texts[0].contains(asks ? "bad.vpj - " : "bad.vpj cannot be opened")) << what;
        }
        EXPECT_EQ(DocState.FileName, state.FileName) << what;
        EXPECT_EQ(NoteList, notes) << what;
        EXPECT_EQ(EMList[0].Count(), masters) << what;
        EXPECT_TRUE(Snapshot(WorkDir) == work) << what;
        EXPECT_FALSE(QFile::exists("/tmp/evil.txt")) << what;
        EXPECT_FALSE(QFile::exists(TempDir + "evil.txt")) << what;
    };
    for (const TCase &k : cases) {
        std::vector<TMember> m = GoodMembers();
        k.Change(m);
        WriteZip(bad, m);
        check(k.What, k.Silent, k.Asks);
    }
    // Sizes claimed in the headers, and a cut archive.
    WriteZip(bad, GoodMembers());
    ClaimSize(bad, "p.jpg", 0x80000000u);
    check("2 GB claimed", false);
    WriteZip(bad, GoodMembers());
    const QByteArray whole = FileBytes(bad);
    QFile cut(bad);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.left(whole.size() / 2));
    cut.close();
    check("truncated archive", false);

    // The sound archive of the table opens.
    WriteZip(bad, GoodMembers());
    EXPECT_TRUE(c->OpenProject(bad));
    EXPECT_EQ(NoteList, QStringList{"p.bmp"});
}

TEST_F(ProjectSaveOpen, VersionGateChoosesTheEventMasterLayout)
{
    TEventMaster a, b;
    a.Kind = b.Kind = ekRect;
    a.NoteName = b.NoteName = "p";
    b.EventID = 1;
    const auto bytes = [](const fixtures::Bytes &r) {
        return QByteArray(reinterpret_cast<const char *>(r.data()), qsizetype(r.size()));
    };
    const QByteArray em40 = bytes(fixtures::Concat({fixtures::EMRecord(a), fixtures::EMRecord(b)}));
    const QByteArray em36 = bytes(fixtures::Concat({fixtures::EM432Record(a), fixtures::EM432Record(b)}));
    struct TCase {
        std::string Version;
        bool Old36, Opens;
    };
    // clang-format off
    const TCase cases[] = {
        {"4.3.0.22", true, true}, {"4.3.7.22", true, true}, {"4.3.0.23", false, true},
        {"4.4.1.0", false, true}, {std::string(ProgramVersion), false, true},
        {"4.3.0.22", false, false}, {"4.4.0.0", true, false},
    };
    // clang-format on
    const QString path = out + "gate.vpj";
    for (const TCase &k : cases) {
        std::vector<TMember> m = GoodMembers(k.Version);
        m.push_back({"EM_0.dat", k.Old36 ? em36 : em40});
        WriteZip(path, m);
        TMsgAnswerer answers(QMessageBox::Ok);
        EXPECT_EQ(c->OpenProject(path), k.Opens) << k.Version << k.Old36;
        if (k.Opens) {
            ASSERT_EQ(EMList[0].Count(), 2) << k.Version;
            EXPECT_EQ(EMList[0][1]->EventID, 1);
            EXPECT_EQ(EMList[0][1]->NoteName, "p");
        }
    }
}

TEST_F(ProjectSaveOpen, FailingSavesLeaveTheOldFileByteIdentical)
{
    MakeDocument();
    const QString path = out + "kept.vpj";
    ASSERT_TRUE(c->SaveDoc(path, 0));
    const QByteArray old = FileBytes(path);
    Stroke(1, 50, 50);
    DocState.Modified = true;

    {  // the disk fills while the archive is written
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit was{};
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit tiny = was;
        tiny.rlim_cur = 16 * 1024;
        setrlimit(RLIMIT_FSIZE, &tiny);
        TMsgAnswerer answers(QMessageBox::Ok);
        const bool saved = c->SaveDoc(path, 0);
        setrlimit(RLIMIT_FSIZE, &was);
        EXPECT_FALSE(saved);
        QApplication::processEvents();
        EXPECT_EQ(answers.Texts.size(), 1);
    }
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_TRUE(DocState.Modified);

    {  // a page cannot be read half-way through the save
        QFile::remove(WorkDir + NoteList[1]);
        TMsgAnswerer answers(QMessageBox::Ok);
        EXPECT_FALSE(c->SaveDoc(path, 0));
        QApplication::processEvents();
        EXPECT_EQ(answers.Texts.size(), 1);
    }
    EXPECT_EQ(FileBytes(path), old);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.vpj"});
    EXPECT_TRUE(QDir(SaveDir).isEmpty());
}

TEST_F(ProjectSaveOpen, SaveOpenNewAndCloseWaitWhileAnArchiveIsWritten)
{
    MakeDocument();
    const QString path = out + "first.vpj", second = out + "second.vpj";
    bool secondSaved = true, opened = true, mayClose = true, tried = false;
    const QString modified = QString::number(DocState.Modified);
    QTimer::singleShot(0, c, [&] {
        tried = true;
        EXPECT_TRUE(c->ArchiveBusy());
        secondSaved = c->SaveDoc(second, 0);
        opened = c->OpenProject(path);
        mayClose = c->FormCloseQuery();
        c->mnuNewClick();
    });
    ASSERT_TRUE(c->SaveDoc(path, 0));
    EXPECT_TRUE(tried);
    EXPECT_FALSE(secondSaved);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(mayClose);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(NoteList.size(), 3);
    EXPECT_FALSE(c->ArchiveBusy());
}

TEST_F(ProjectSaveOpen, SaveQuestionFollowsTheDocumentState)
{
    struct TCase {
        uint8_t HasFile;
        bool Modified, ConfirmClose;
        QMessageBox::StandardButton Answer;
        bool Asked, Result;
    };
    // clang-format off
    const TCase cases[] = {
        {1, false, true,  QMessageBox::No,     false, true},
        {1, true,  false, QMessageBox::No,     true,  true},
        {1, true,  false, QMessageBox::Cancel, true,  false},
        {0, true,  false, QMessageBox::No,     true,  true},
        {0, false, true,  QMessageBox::Cancel, true,  false},
        {0, false, false, QMessageBox::No,     false, false},
    };
    // clang-format on
    for (const TCase &k : cases) {
        DocState.HasFile = k.HasFile;
        DocState.Modified = k.Modified;
        TMsgAnswerer answers(k.Answer);
        EXPECT_EQ(c->ConfirmSave(k.ConfirmClose), k.Result) << int(k.HasFile) << k.Modified << k.ConfirmClose;
        EXPECT_EQ(answers.Texts.size(), k.Asked ? 1 : 0);
        if (k.Asked && !answers.Texts.isEmpty()) {
            EXPECT_EQ(answers.Texts[0], "Do you want to save current lecture?");
        }
    }
}

}  // namespace
