/*
 * Keeps the list of opened contents files, both as text lines on disk and as a tree on the main
 * window. Loading goes from file to rows to tree items, and saving takes the same path back, with
 * the tree as the working copy in between. Adding a file also goes through plain rows, so the
 * matching rule lives in a function that needs no widget. LoadRecentFiles has to run before
 * SaveRecentFiles will write. The tree's columns 0, 1 and 2 hold date, name and folder, and
 * several methods rely on that order.
 */
#include "player/shell/recent_files.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSaveFile>
#include <QTabWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>

#include "platform/trace.h"
#include "player/modules/playback_state.h"
#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"

// Walks the line once with a flag for being inside quotes, where ";" is ordinary text. The line
// a;"b;c";"d""e" gives the fields a, b;c and d"e. A quote may also open in mid-field, and one left
// open runs to the end of the line.
QStringList SplitRecentLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == QLatin1Char('"')) {
                // A doubled quote yields one quote character, and the extra step skips its second
                // half so that it does not close the group.
                if (i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
                    field += ch;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += ch;
            }
        } else if (ch == QLatin1Char('"')) {
            quoted = true;
        } else if (ch == QLatin1Char(';')) {
            if (!field.isEmpty())
                fields << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    if (!field.isEmpty())
        fields << field;
    return fields;
}

namespace {

// The inverse of the quote handling in SplitRecentLine: x;"y is written as "x;""y". Inner quotes
// are doubled before the outer pair is added, or the outer pair would be doubled too.
QString Quoted(const QString &field)
{
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')))
        return field;
    QString q = field;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace

QString JoinRecentLine(const TRecentFile &row)
{
    return Quoted(row.Date) + QLatin1Char(';') + Quoted(row.Name) + QLatin1Char(';') + Quoted(row.Folder);
}

std::vector<TRecentFile> LoadRecentFileRows(const QString &path)
{
    std::vector<TRecentFile> rows;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QStringList parts = SplitRecentLine(in.readLine());
        // Since the split drops empty fields, a row written with an empty name comes back with two
        // fields and is skipped here.
        if (parts.size() == 3)
            rows.push_back({parts[0], parts[1], parts[2]});
    }
    return rows;
}

bool SaveRecentFileRows(const QString &path, const std::vector<TRecentFile> &rows)
{
    // QSaveFile writes to a temporary file and replaces the old list at commit, so a return or
    // failure before that keeps the previous file.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&f);
    for (const TRecentFile &r : rows)
        out << JoinRecentLine(r) << '\n';
    // The text stream has its own buffer, which must reach the file before commit.
    out.flush();
    return f.commit();
}

// A row matches when folder and name joined equal path exactly, including case. It then keeps its
// position and takes the new date.
void AddRecentFileRow(std::vector<TRecentFile> &rows, const QString &path, const QDate &today)
{
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    for (TRecentFile &r : rows)
        if (r.Folder + r.Name == path) {
            r.Date = date;
            return;
        }
    const QFileInfo fi(path);
    QString folder = fi.path();
    // For /a/b.x the path part is /a, stored as /a/ so that folder plus name gives the path again.
    // A file in the root already has the slash.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    rows.push_back({date, fi.fileName(), folder});
}

// --- the list page of the main window ---

namespace {

// Runs f on a left click of the label.
class TLabelClick : public QObject {
public:
    TLabelClick(QObject *parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
    bool eventFilter(QObject * /*o*/, QEvent *e) override
    {
        // Acts on the release, and returns false below so that the label still gets the event.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};

QString RecentFilesPath() { return player::AppDataDir + QLatin1String(RecentFilesName); }

}  // namespace

// The click filters are children of the main window, because installEventFilter does not take
// ownership of them.
void TfrmPlayerMain::CreateRecentFilesPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    lvRecentFile = new QTreeWidget(page);
    lvRecentFile->setObjectName(QStringLiteral("lvRecentFile"));
    lvRecentFile->setRootIsDecorated(false);
    lvRecentFile->setHeaderLabels(
        {PlayerText("RecentFiles", 502), PlayerText("RecentFiles", 503), PlayerText("RecentFiles", 504)});
    auto *row = new QHBoxLayout;
    chkRecentFileAllCheck = new QCheckBox(page);
    chkRecentFileAllCheck->setObjectName(QStringLiteral("chkRecentFileAllCheck"));
    lblRecentFileAllCheck = new QLabel(PlayerText("RecentFiles", 500), page);
    lblRecentFileAllCheck->setObjectName(QStringLiteral("lblRecentFileAllCheck"));
    lblRecentFileAllCheck->setCursor(Qt::PointingHandCursor);
    lblRecentFileDelete = new QLabel(PlayerText("RecentFiles", 501), page);
    lblRecentFileDelete->setObjectName(QStringLiteral("lblRecentFileDelete"));
    lblRecentFileDelete->setCursor(Qt::PointingHandCursor);
    row->addWidget(chkRecentFileAllCheck);
    row->addWidget(lblRecentFileAllCheck);
    row->addStretch();
    row->addWidget(lblRecentFileDelete);
    layout->addWidget(lvRecentFile);
    layout->addLayout(row);
    AdvPageControl1->addTab(page, PlayerText("TabControl", 802) + QStringLiteral("  "));

    connect(lvRecentFile, &QTreeWidget::itemDoubleClicked, this, [this] { lvRecentFileDblClick(); });
    // clicked is sent for user clicks but not for setChecked, so code that changes the box must
    // call the handler itself.
    connect(chkRecentFileAllCheck, &QCheckBox::clicked, this, [this] { chkRecentFileAllCheckClick(); });
    lblRecentFileAllCheck->installEventFilter(new TLabelClick(this, [this] { lblRecentFileAllCheckClick(); }));
    lblRecentFileDelete->installEventFilter(new TLabelClick(this, [this] { lblRecentFileDeleteClick(); }));
}

// Rebuilds the rows from the tree in display order; without a tree the list is empty.
std::vector<TRecentFile> TfrmPlayerMain::RecentFileRows() const
{
    std::vector<TRecentFile> rows;
    if (!lvRecentFile)
        return rows;
    for (int i = 0; i < lvRecentFile->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lvRecentFile->topLevelItem(i);
        rows.push_back({it->text(0), it->text(1), it->text(2)});
    }
    return rows;
}

namespace {

// Giving the list as parent appends the item. The check state set on column 0 is what makes the
// box appear and what deletion reads later.
void AppendRow(QTreeWidget *list, const TRecentFile &r)
{
    auto *it = new QTreeWidgetItem(list, {r.Date, r.Name, r.Folder});
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(0, Qt::Unchecked);
}

}  // namespace

void TfrmPlayerMain::LoadRecentFiles()
{
    if (!lvRecentFile || player::AppDataDir.isEmpty())
        return;
    lvRecentFile->clear();
    // Set even when the file is missing or empty, so a first list can be saved. Until then
    // SaveRecentFiles refuses to write, as a tree that was never filled would replace the stored
    // list.
    RecentFilesLoaded = true;
    for (const TRecentFile &r : LoadRecentFileRows(RecentFilesPath()))
        AppendRow(lvRecentFile, r);
}

void TfrmPlayerMain::AddRecentFile()
{
    if (!lvRecentFile || ContentsPath.isEmpty())
        return;
    std::vector<TRecentFile> rows = RecentFileRows();
    const size_t before = rows.size();
    // RecentFileToday, when set, takes the place of the current date.
    AddRecentFileRow(rows, ContentsPath, RecentFileToday.value_or(QDate::currentDate()));
    // Growth shows that the path was new, so just that row is appended. Otherwise the dates are
    // rewritten in place by index, which keeps the items and their check marks.
    if (rows.size() > before) {
        AppendRow(lvRecentFile, rows.back());
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i)
        lvRecentFile->topLevelItem(int(i))->setText(0, rows[i].Date);
}

void TfrmPlayerMain::SaveRecentFiles()
{
    if (!lvRecentFile || player::AppDataDir.isEmpty() || !RecentFilesLoaded)
        return;
    if (!SaveRecentFileRows(RecentFilesPath(), RecentFileRows()))
        scrivo::Trace("SaveRecentFiles", QStringLiteral("not written"));
}

void TfrmPlayerMain::lvRecentFileDblClick()
{
    const QTreeWidgetItem *it = lvRecentFile->currentItem();
    if (!it)
        return;
    const QString path = it->text(2) + it->text(1);
    if (QFileInfo(path).isFile())
        OpenPlayerFile(path);
    else
        ShowPlayerMessage(PlayerText("Messages", 103).replace(QStringLiteral("%s"), it->text(1)));
}

// Copies the box's state onto each row, overwriting marks set one by one.
void TfrmPlayerMain::chkRecentFileAllCheckClick()
{
    const Qt::CheckState state = chkRecentFileAllCheck->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lvRecentFile->topLevelItemCount(); ++i)
        lvRecentFile->topLevelItem(i)->setCheckState(0, state);
}

void TfrmPlayerMain::lblRecentFileAllCheckClick()
{
    chkRecentFileAllCheck->setChecked(!chkRecentFileAllCheck->isChecked());
    chkRecentFileAllCheckClick();
}

void TfrmPlayerMain::lblRecentFileDeleteClick()
{
    // Runs backwards because taking an item shifts the later ones down: going forwards with rows 1
    // and 2 ticked, row 2 would move to index 1 and be passed over. takeTopLevelItem only detaches
    // the item, so it is deleted here. The file changes at the next save.
    for (int i = lvRecentFile->topLevelItemCount() - 1; i >= 0; --i)
        if (lvRecentFile->topLevelItem(i)->checkState(0) == Qt::Checked)
            delete lvRecentFile->takeTopLevelItem(i);
}
