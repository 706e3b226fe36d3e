#include "platform/ui/file_dialog.h"
#include "platform/ui/locale.h"
#include "platform/ui/modal.h"
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QTreeView>
#include <algorithm>

namespace ui {

namespace {

// The file list's dates: Qt writes them in the machine's locale; the program's
// locale and date format are the ones every other screen shows.
class FileDates : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    static constexpr int kDateColumn = 3;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn)
            if (auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
                const QDateTime t = files->lastModified(mapToSource(index));
                if (!t.isValid()) return QString();
                const QLocale l;
                return l.toString(t.date(), shortDateFormat()) + u' ' + l.toString(t.time(), QLocale::ShortFormat);
            }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

QString openFile(QWidget* parent, const QString& filter, const QString& folder)
{
    QFileDialog d(parent, QString(), folder.isEmpty() ? QDir::currentPath() : folder, filter);
    d.setObjectName(QStringLiteral("dlgAbrirArchivo"));
    d.setOption(QFileDialog::DontUseNativeDialog); // our language on every workstation
    d.setProxyModel(new FileDates(&d));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // The list shows each size, type and date whole; the name takes the rest.
    if (auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* h = list->header();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::ResizeToContents);
        h->setSectionResizeMode(0, QHeaderView::Stretch);
        d.resize(std::max(d.width(), 860), std::max(d.height(), 480));
    }
    if (showModal(d) != QDialog::Accepted) return {};
    const QStringList f = d.selectedFiles();
    return f.isEmpty() ? QString() : f.first();
}

} // namespace ui
