#pragma once
// The main menu as one table, read by the main window (to build MainMenu1) and
// by the privileges screen (to build its tree). Captions are privilege keys:
// they are compared letter for letter, blanks included.
#include <QString>
#include <vector>

namespace core {

struct MenuEntry {
    int level;         // 0 = menu bar
    QString caption;   // empty for a separator
    QString formClass; // class of the screen the item opens; empty for none
    bool alwaysEnabled = false;
    bool hidden = false;
    QString objectName; // the item's name where a handler or the toolbar needs it
};

const std::vector<MenuEntry>& mainMenuItems();

} // namespace core
