#pragma once
// Menus as tables: one row per item, sub-menu or separator, read by one
// builder and one captioner. Owner is the class whose members keep the items.
#include <QAction>
#include <QMenu>
#include <span>

#include "foundation/texts.h"

template <class Owner>
struct TMenuRow {
    const char *Name = nullptr;       // object name; null: an unnamed separator
    QAction *Owner::*Item = nullptr;  // the member that keeps it; null: not kept
    int Key = 0;                      // caption: language text Key of the menu's section; 0: none
    int Level = 0;                    // 0: in the menu; 1: in the sub-menu opened last
    bool SubMenu = false;
    bool Separator = false;
    bool Checkable = false;
    int Data = 0;         // data() when not 0
    bool Hidden = false;  // never shown
    bool HiddenUntilCaptioned = false;
    bool BoardOnly = false;  // only on the board's own menu
};

// Builds the rows into menu; the items' texts are their names until captioned.
// forBoard: the board's own menu (rows marked BoardOnly included).
template <class Owner>
void BuildMenu(QMenu *menu, Owner &owner, std::span<const TMenuRow<Owner>> rows, bool forBoard)
{
    QMenu *sub = nullptr;
    for (const TMenuRow<Owner> &r : rows) {
        if (r.BoardOnly && !forBoard)
            continue;
        QMenu *in = r.Level == 0 ? menu : sub;
        const QString name = QString::fromLatin1(r.Name ? r.Name : "");
        QAction *a = nullptr;
        if (r.Separator) {
            a = in->addSeparator();
        } else if (r.SubMenu) {
            sub = in->addMenu(name);
            sub->setObjectName(name);
            a = sub->menuAction();
        } else {
            a = in->addAction(name);
        }
        if (r.Name)
            a->setObjectName(name);
        a->setCheckable(r.Checkable);
        if (r.Data)
            a->setData(r.Data);
        if (r.Hidden || r.HiddenUntilCaptioned)
            a->setVisible(false);
        if (r.Item)
            owner.*r.Item = a;
    }
}

// Sets the captions from the language texts of section and shows the items
// hidden until then. Rows whose item was not built are passed over.
template <class Owner>
void CaptionMenu(Owner &owner, std::span<const TMenuRow<Owner>> rows, const char *section)
{
    for (const TMenuRow<Owner> &r : rows) {
        QAction *a = r.Item ? owner.*r.Item : nullptr;
        if (!a)
            continue;
        if (r.Key)
            a->setText(LangText(section, r.Key));
        if (r.HiddenUntilCaptioned)
            a->setVisible(true);
    }
}
