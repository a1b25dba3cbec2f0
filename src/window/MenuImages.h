// The small pictures beside the menu items, addressed by their index in the menu image list, and the
// 32 x 32 pictures of the two styles shown in the View menu's four style sub-menus.
#pragma once

#include "window/window_layer.h"

#include <QIcon>
#include <QImage>
#include <QString>

// Indexes of the menu image list.
enum MenuImageIndex : int {
    ImgNew = 0,
    ImgHint = 1,
    ImgSettings = 2,
    ImgExit = 3,
    ImgHelp = 4,
    ImgAbout = 5,
    ImgCall = 6,
    ImgDisconnect = 7,
    ImgMessage = 8,
    ImgUndo = 9,
    ImgRedo = 10,
    ImgStyleMenu = 11,
    ImgTip = 12,
    ImgOpen = 13,
    ImgSave = 14,
    ImgStatistics = 16,
    ImgGetIP = 17,
    MenuImageCount = 18
};

// The picture at index, drawn in code (16 x 16, with a 32 x 32 version for dense screens). Indexes the
// list leaves unused give an empty icon.
QIcon MenuImage(int index);

// Glyphs of the two continue buttons below the move list: from the shown position, from the last one.
QIcon ContinueGlyph(bool fromEnd);
// The program's own icon (window, task bar, tray): two discs on a board square.
QIcon ApplicationIcon();

// The four View sub-menus with a picture per style.
enum class StyleKind { Figures, Cursor, Help, Border };
// A 32 x 32 picture of style 0 or 1, cut from the skin files in dataFolder where the style has one. A
// missing or unreadable file gives a plain drawn picture instead, never an error.
QImage StyleImage(StyleKind kind, int style, const QString &dataFolder);
