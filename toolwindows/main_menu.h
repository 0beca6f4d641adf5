#pragma once
// The program menu, shown by the board (pm1) and by the floating main ring
// (mnuMenu): one table builds and captions both.
#include <QAction>
#include <QMenu>
#include <vector>

// The items of the program menu; the board and the ring each keep a set.
struct TMainMenuItems {
    QAction *mnuNew = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuSaveas = nullptr;
    QAction *mnuSaveNote = nullptr;
    QAction *mnuPrintNote = nullptr;
    QAction *mnuTools = nullptr;
    QAction *mnuVk = nullptr;
    QAction *mnuSpotlight = nullptr;
    QAction *mnuWarpScreen = nullptr;
    QAction *mnuPosition = nullptr;
    QAction *mnuLeft = nullptr;
    QAction *mnuRight = nullptr;
    QAction *mnuTop = nullptr;
    QAction *mnuBottom = nullptr;
    QAction *mnuFloating = nullptr;
    QAction *mnuSwapMode = nullptr;  // the board's menu only; null on the ring
    QAction *mnuMultiUser = nullptr;
    QAction *mnuMultiUser2 = nullptr;
    QAction *mnuMultiUser3 = nullptr;
    QAction *mnuMultiUser4 = nullptr;
    QAction *mnuGesture = nullptr;
    QAction *N8 = nullptr;
    QAction *mnuSendFile = nullptr;
    QAction *mnuConfig = nullptr;
    QAction *mnuLanguage = nullptr;
    QAction *mnuClose = nullptr;
    std::vector<QAction *> LanguageItems;  // mnuKOR .. mnuNLD, locale id in data()

    // Builds the menu into menu with the items' names as texts; N8 and
    // mnuSendFile stay hidden until captioned. forBoard: the board's menu.
    void BuildMainMenu(QMenu *menu, bool forBoard);
    // Captions from the language texts of section Menu; shows N8 and mnuSendFile.
    void CaptionMainMenu();
};
