#pragma once
// The file picker, shown through ui::showModal (objectName "dlgAbrirArchivo")
// so tests can answer it. Returns the chosen path, or empty on cancel.
#include <QString>
#include <QWidget>

namespace ui {

QString abreArchivo(QWidget* parent, const QString& filtro);

} // namespace ui
