#include "platform/ui/open_file.h"
#include <QDesktopServices>
#include <QUrl>

namespace ui {

namespace {
OpenFileHandler& handler()
{
    static OpenFileHandler h;
    return h;
}
} // namespace

bool openFile(const QString& path)
{
    if (handler()) return handler()(path);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

OpenFileHandler setOpenFileHandler(OpenFileHandler h)
{
    OpenFileHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace ui
