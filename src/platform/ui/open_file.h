#pragma once
// Hands a written file to the program the desktop associates with its type
// (QDesktopServices, xdg-open on Linux). Tests install a handler instead.
#include <QString>
#include <functional>

namespace ui {

// True when a program took the file.
bool openFile(const QString& path);

using OpenFileHandler = std::function<bool(const QString& path)>;
OpenFileHandler setOpenFileHandler(OpenFileHandler h); // returns the previous one; empty restores the desktop's

} // namespace ui
