/*
 * Switches windows in and out of the topmost layer and fills a menu with languages. The layer is
 * kept in Qt's own window flag, which the setter reads through IsTopmost before it changes
 * anything. The menu is built from a fixed table, one checkable action for each row. The actions
 * and their group belong to the menu, so the returned pointers are valid only as long as it keeps
 * them.
 */
#include "toolwindows/window_utils.h"

#include <QActionGroup>
#include <QMenu>
#include <QWidget>

void SetTopmost(QWidget *w, bool topmost)
{
    // Leaving early when nothing changes spares the window a needless hide and show.
    if (!w || IsTopmost(w) == topmost)
        return;
    // Visibility has to be read first, because changing the flag hides the window and the answer
    // would then be false.
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, topmost);  // hides the window
    if (shown)
        w->show();
}

bool IsTopmost(const QWidget *w) { return w && (w->windowFlags() & Qt::WindowStaysOnTopHint); }

std::vector<QAction *> AddLanguageItems(QMenu *menu)
{
    static const struct {
        const char *Name;
        int Tag;
        const char *Caption;
    } kLanguages[] = {{"mnuKOR", 1042, "한국어"},    {"mnuENU", 1033, "English"},   {"mnuJPN", 1041, "日本語"},
                      {"mnuFRA", 1036, "français"},  {"mnuDEU", 1031, "Deutsch"},   {"mnuITA", 1040, "italiano"},
                      {"mnuPTB", 1046, "português"}, {"mnuCHI", 2052, "简体中文 "}, {"mnuESN", 3082, "español"},
                      {"mnuRUS", 1049, "русский"},   {"mnuDAN", 1030, "dansk"},     {"mnuIND", 1057, "Indonesia"},
                      {"mnuBGR", 1026, "български"}, {"mnuPLK", 1045, "polski"},    {"mnuFAR", 1065, "فارسی"},
                      {"mnuLTH", 1063, "Lietuvos"},  {"mnuMNN", 1104, "Монгол"},    {"mnuVIT", 1066, "Việt"},
                      {"mnuCHT", 1028, "繁體中文 "}, {"mnuSVE", 1053, "Svenska"},   {"mnuNON", 2068, "Norsk"},
                      {"mnuFIN", 1035, "Suomi"},     {"mnuCSY", 1029, "čeština"},   {"mnuARA", 1025, "العربية"},
                      {"mnuROM", 1048, "român"},     {"mnuNLD", 1043, "Nederlands"}};
    std::vector<QAction *> items;
    auto *group = new QActionGroup(menu);
    for (const auto &l : kLanguages) {
        QAction *a = menu->addAction(QString::fromUtf8(l.Caption));
        a->setObjectName(QString::fromLatin1(l.Name));
        a->setData(l.Tag);
        a->setCheckable(true);
        if (l.Tag != 1043)
            group->addAction(a);
        // The result follows the order of the table, including items outside the group.
        items.push_back(a);
    }
    return items;
}
