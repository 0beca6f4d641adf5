// The main window's pop-up menu (right mouse button), each item running
// the command of its name, and the interface texts of the window.
#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

#include "player/shell/player_main.h"
#include "player/shell/player_texts.h"
#include "player/shell/volumn_control.h"
#include "player/shell/vostrel_tracker.h"

namespace {

using THandler = void (TfrmPlayerMain::*)();

// One menu line: its object name, the submenu it belongs to (an earlier
// row's name, or none), its text [Menu] Key and key name, and what it runs:
// the button of that name when enabled, else the handler. A row without a
// name is a separator.
struct TPopupRow {
    const char *Name = nullptr;
    const char *Parent = nullptr;
    // With 0, ApplyMainFormTexts skips the row and its caption stays empty.
    int Key = 0;
    // Display text only: BuildPopupMenu sets no shortcut from it, so changing it does not change
    // which key works.
    const char *KeyName = "";
    // When both are given, Button wins and Handler is not connected.
    const char *Button = nullptr;
    THandler Handler = nullptr;
    // The action is still created and can be found by name; it is just not visible.
    bool Hidden = false;
    // Such a row becomes a QMenu that later rows can name as Parent; its Button and Handler are
    // ignored.
    bool Submenu = false;
};

// clang-format off
const TPopupRow PopupRows[] = {
    {.Name = "mnuOpen", .Key = 200, .KeyName = "F2", .Button = "btnOpen"},
    {},
    {.Name = "mnuPlay", .Key = 201, .KeyName = "", .Submenu = true},
    {.Name = "mnuPause", .Parent = "mnuPlay", .Key = 213, .KeyName = "Space", .Button = "btnPlay"},
    {.Name = "mnuStop", .Parent = "mnuPlay", .Key = 214, .KeyName = "S", .Button = "btnStop"},
    {.Name = "mnuPrev", .Parent = "mnuPlay", .Key = 215, .KeyName = "\u2190", .Button = "btnPrev"},
    {.Name = "mnuNext", .Parent = "mnuPlay", .Key = 216, .KeyName = "\u2192", .Button = "btnNext"},
    {.Name = "mnuVolume", .Key = 202, .KeyName = "", .Submenu = true},
    {.Name = "mnuVolumeUp", .Parent = "mnuVolume", .Key = 217, .KeyName = "\u2191", .Handler = &TfrmPlayerMain::UpVolume},
    {.Name = "mnuVolumeDown", .Parent = "mnuVolume", .Key = 218, .KeyName = "\u2193", .Handler = &TfrmPlayerMain::DownVolume},
    {.Name = "mnuMute", .Parent = "mnuVolume", .Key = 219, .KeyName = "M", .Handler = &TfrmPlayerMain::mnuMuteClick},
    {},
    {.Name = "mnuSwap", .Key = 203, .KeyName = "C", .Button = "btnSwap"},
    {.Name = "mnuFullscreen", .Key = 204, .KeyName = "Enter", .Hidden = true},
    {.Name = "mnuEntireVideo", .Key = 205, .KeyName = "", .Button = "btnEntireVideo"},
    {.Name = "mnuEntireNote", .Key = 206, .KeyName = "", .Button = "btnEntireNote"},
    {.Name = "mnuRepeatRange", .Key = 207, .KeyName = "", .Submenu = true},
    {.Name = "mnuSelStart", .Parent = "mnuRepeatRange", .Key = 221, .KeyName = "[", .Button = "btnSelStart"},
    {.Name = "mnuSelEnd", .Parent = "mnuRepeatRange", .Key = 222, .KeyName = "]", .Button = "btnSelEnd"},
    {.Name = "mnuSelClear", .Parent = "mnuRepeatRange", .Key = 223, .KeyName = "\\", .Button = "btnSelClear"},
    {},
    {.Name = "mnuNoteList", .Key = 208, .KeyName = "F6"},
    {.Name = "mnuPreview", .Key = 209, .KeyName = "F7"},
    {.Name = "mnuRecentFiles", .Key = 210, .KeyName = "F8"},
    {},
    {.Name = "mnuConfig", .Key = 211, .KeyName = "F5", .Button = "btnConfig"},
    {.Name = "mnuAbout", .Key = 0, .KeyName = "", .Hidden = true},
    {},
    {.Name = "mnuExit", .Key = 212, .KeyName = "Alt + F4"},
};
// clang-format on

// The list pages shown by the three page items.
struct TPageRow {
    const char *Name;
    int Page;
};
// These rows have neither Button nor Handler in PopupRows; BuildPopupMenu connects them by name,
// so a renamed item must be renamed in both tables.
constexpr TPageRow PageRows[] = {{"mnuNoteList", 0}, {"mnuPreview", 1}, {"mnuRecentFiles", 2}};

// A menu caption with its key name after a tab (shown right-aligned).
QString Caption(int key, const char *keyName)
{
    QString c = PlayerMenuCaption(key, QString::fromUtf8(keyName));
    // Qt menus set whatever follows a tab in the shortcut column. A caption of "Mute", character 8
    // and "M" thus becomes "Mute", a tab and "M".
    c.replace(QChar(8), QLatin1Char('\t'));
    return c;
}

struct THintRow {
    const char *Button;
    int Key;
};
// The numbers are keys of the [Hint] section. A button that does not exist in the window is
// skipped when the texts are applied.
constexpr THintRow HintRows[] = {
    {"btnSelStart", 300},    {"btnSelEnd", 301},     {"btnSelClear", 302}, {"btnPlay", 303},
    {"btnStop", 305},        {"btnPrev", 306},       {"btnNext", 307},     {"btnSwap", 308},
    {"btnEntireVideo", 309}, {"btnEntireNote", 310}, {"btnConfig", 311},   {"btnOpen", 312},
};

// Texts of the list pages' labels, by object name.
struct TLabelRow {
    const char *Name;
    const char *Section;
    int Key;
};
constexpr TLabelRow LabelRows[] = {
    {"lblNotesListView", "Note", 1100},
    {"lblBookmarkView", "Bookmark", 403},
    {"lblBookmarkEdit", "Bookmark", 407},
    {"lblBookmarkAdd", "Bookmark", 402},
    {"lblRecentFileAllCheck", "RecentFiles", 500},
    {"lblRecentFileDelete", "RecentFiles", 501},
};

}  // namespace

// Creates the items with empty captions and object names only. ApplyMainFormTexts later finds them
// by these names, so it has to run after this method.
void TfrmPlayerMain::BuildPopupMenu()
{
    mnuPopup = new QMenu(this);
    mnuPopup->setObjectName(QStringLiteral("mnuPopup"));
    for (const TPopupRow &row : PopupRows) {
        // The lookup finds only menus made by earlier rows, and its result is used without a null
        // test, so a submenu row must stand above its children in the table.
        QMenu *menu = row.Parent ? mnuPopup->findChild<QMenu *>(QLatin1String(row.Parent)) : mnuPopup;
        if (!row.Name) {
            menu->addSeparator();
            continue;
        }
        if (row.Submenu) {
            QMenu *sub = menu->addMenu(QString());
            sub->setObjectName(QLatin1String(row.Name));
            // The menu and the action that opens it share one name; lookups tell them apart by
            // type.
            sub->menuAction()->setObjectName(QLatin1String(row.Name));
            continue;
        }
        QAction *a = menu->addAction(QString());
        a->setObjectName(QLatin1String(row.Name));
        a->setVisible(!row.Hidden);
        if (row.Button) {
            const QString button = QLatin1String(row.Button);
            connect(a, &QAction::triggered, this, [this, button] {
                // The button is looked up at each click and not when the menu is built, so it may
                // be created later than the menu, and a missing one simply does nothing.
                auto *b = findChild<QAbstractButton *>(button);
                if (b && (b->isEnabled() || button == QLatin1String("btnConfig")))
                    b->click();
            });
        } else if (row.Handler) {
            connect(a, &QAction::triggered, this, row.Handler);
        }
        // Page items get their action here in place of a button or handler; the page number is
        // copied into the lambda.
        for (const TPageRow &p : PageRows)
            if (qstrcmp(p.Name, row.Name) == 0)
                connect(a, &QAction::triggered, this, [this, page = p.Page] { ShowListPage(page); });
        // Leaving through close() sends the window a close event, so the item takes the same
        // closing path as the title bar's button.
        if (qstrcmp(row.Name, "mnuExit") == 0)
            connect(a, &QAction::triggered, this, &QWidget::close);
        // Kept because this caption changes with the mute state. The two methods that set it rely
        // on the menu having been built.
        if (qstrcmp(row.Name, "mnuMute") == 0)
            mnuMute = a;
    }
}

void TfrmPlayerMain::mnuMuteClick()
{
    // A disabled mute button blocks the menu item too, so the item cannot get round a state in
    // which the volume controls are switched off.
    if (btnMute && btnMute->isEnabled())
        btnMuteClick();
    if (btnMute)
        btnMute->repaint();
}

// Asks for the current mute state each time, so a change made outside the player is shown as well.
// Text 220 stands for muted and 219 for not muted; if the state cannot be read, the old caption
// stays.
void TfrmPlayerMain::mnuPopupPopup()
{
    bool muted = false;
    if (Volume && Volume->GetMute(muted))
        mnuMute->setText(Caption(muted ? 220 : 219, "M"));
}

void TfrmPlayerMain::ApplyMainFormTexts()
{
    for (const TPopupRow &row : PopupRows) {
        if (!row.Name || row.Key == 0)
            continue;
        const QString text = Caption(row.Key, row.KeyName);
        // Menus must be looked for first, because a submenu's action has the same name and would
        // match the second lookup. Submenus take the plain text without a key name.
        if (auto *sub = mnuPopup->findChild<QMenu *>(QLatin1String(row.Name)))
            sub->setTitle(PlayerText("Menu", row.Key));
        else if (auto *a = mnuPopup->findChild<QAction *>(QLatin1String(row.Name)))
            a->setText(text);
    }
    for (const THintRow &h : HintRows)
        if (auto *b = findChild<QAbstractButton *>(QLatin1String(h.Button)))
            b->setToolTip(PlayerText("Hint", h.Key));
    for (const TLabelRow &l : LabelRows)
        if (auto *label = findChild<QLabel *>(QLatin1String(l.Name)))
            label->setText(PlayerText(l.Section, l.Key));
    // The loop above has just given the mute item text 219 whatever the state, so it is corrected
    // here. isVisibleTo(this) also holds while the main window itself is not shown yet, as long as
    // the slider is not hidden inside it.
    if (jtVolume && jtVolume->isVisibleTo(this) && CountAudioCaptureDevices() > 0 && Volume) {
        bool muted = false;
        if (Volume->GetMute(muted)) {
            mnuMute->setText(Caption(muted ? 220 : 219, "M"));
            ShowMutePictures(muted);
        }
    }
}
