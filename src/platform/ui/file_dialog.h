#pragma once
// The file picker, shown through ui::showModal (objectName "dlgAbrirArchivo")
// so tests can answer it: Qt's own dialog with its texts in the program's
// language and its dates in the locale's format. Returns the chosen path, or
// empty on cancel.
#include <QString>
#include <QWidget>

namespace ui {

// `folder` empty: the current folder.
QString openFile(QWidget* parent, const QString& filter, const QString& folder = {});

} // namespace ui
