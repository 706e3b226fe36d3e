#include "platform/ui/file_dialog.h"
#include "platform/ui/modal.h"
#include <QDir>
#include <QFileDialog>

namespace ui {

QString abreArchivo(QWidget* parent, const QString& filtro)
{
    QFileDialog d(parent, QString(), QDir::currentPath(), filtro);
    d.setObjectName(QStringLiteral("dlgAbrirArchivo"));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    if (showModal(d) != QDialog::Accepted) return {};
    const QStringList f = d.selectedFiles();
    return f.isEmpty() ? QString() : f.first();
}

} // namespace ui
