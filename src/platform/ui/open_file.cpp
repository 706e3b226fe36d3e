/*
 * Opens a local file through the installed handler or, when there is none, through the desktop.
 */
#include "platform/ui/open_file.h"
#include <QDesktopServices>
#include <QUrl>

namespace ui {

namespace {
OpenFileHandler& handlerOpenFile()
{
    static OpenFileHandler h;
    return h;
}
} // namespace

bool openFile(const QString& path)
{
    if (handlerOpenFile()) return handlerOpenFile()(path);
    // fromLocalFile takes the path literally, so a "#" or "%" in a file name is not read as URL
    // syntax.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenFileHandler setOpenFileHandler(OpenFileHandler h)
{
    OpenFileHandler previous = std::move(handlerOpenFile());
    handlerOpenFile() = std::move(h);
    return previous;
}

} // namespace ui
