/*
 * Asks for a text file and for how its lines are cut into columns: at a delimiter, at fixed
 * positions or automatically. The constructor builds the form and connects its buttons; the file's
 * content is not read here. "Aceptar" closes the dialog only once the path and, for fixed
 * positions, the typed list pass their checks. split(), delimiter() and positions() work out their
 * answers from the widgets at each call, so they follow whatever the form holds at that moment.
 */
#include "platform/ui/text_import_dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace ui {

TextImportDialog::TextImportDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TextImportDialog"));
    setWindowTitle(QStringLiteral("Importar archivo de texto"));
    setModal(true);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Archivo"), this), 0, 0);
    dataFile = new QLineEdit(this);
    dataFile->setObjectName(QStringLiteral("archivo"));
    ui::writesNoColumn(dataFile);
    g->addWidget(dataFile, 0, 1, 1, 2);
    btnArchivo = new QPushButton(QStringLiteral("..."), this);
    btnArchivo->setObjectName(QStringLiteral("btnArchivo"));
    // Enter in a dialog presses an auto-default button. With this one and btnCancelar switched
    // off, Enter in an edit goes to btnAceptar.
    btnArchivo->setAutoDefault(false);
    g->addWidget(btnArchivo, 0, 3);
    // The three radio buttons exclude one another because they share this dialog as parent; one
    // moved into another container would no longer take part.
    rbDelimitado = new QRadioButton(QStringLiteral("Separado por"), this);
    rbDelimitado->setObjectName(QStringLiteral("rbDelimitado"));
    g->addWidget(rbDelimitado, 1, 0);
    cbDelimitador = new QComboBox(this);
    cbDelimitador->setObjectName(QStringLiteral("cbDelimitador"));
    // The item data, not the caption, is what delimiter() reads, and it takes the first character
    // only.
    cbDelimitador->addItem(QStringLiteral("Tabulador"), QStringLiteral("\t"));
    cbDelimitador->addItem(QStringLiteral("Punto y coma ;"), QStringLiteral(";"));
    cbDelimitador->addItem(QStringLiteral("Coma ,"), QStringLiteral(","));
    cbDelimitador->addItem(QStringLiteral("Barra |"), QStringLiteral("|"));
    cbDelimitador->addItem(QStringLiteral("Diagonal /"), QStringLiteral("/"));
    g->addWidget(cbDelimitador, 1, 1);
    rbPosiciones = new QRadioButton(QStringLiteral("Posiciones fijas"), this);
    rbPosiciones->setObjectName(QStringLiteral("rbPosiciones"));
    g->addWidget(rbPosiciones, 2, 0);
    txtPosiciones = new QLineEdit(this);
    txtPosiciones->setObjectName(QStringLiteral("txtPosiciones"));
    ui::writesNoColumn(txtPosiciones);
    txtPosiciones->setPlaceholderText(QStringLiteral("0,10,20,..."));
    g->addWidget(txtPosiciones, 2, 1, 1, 2);
    rbAutomatico = new QRadioButton(QStringLiteral("Automático"), this);
    rbAutomatico->setObjectName(QStringLiteral("rbAutomatico"));
    rbAutomatico->setChecked(true);
    g->addWidget(rbAutomatico, 3, 0);
    cbCeldasFijas = new QCheckBox(QStringLiteral("Iniciar la importación en celdas fijas"), this);
    cbCeldasFijas->setObjectName(QStringLiteral("cbCeldasFijas"));
    g->addWidget(cbCeldasFijas, 4, 0, 1, 3);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    btnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    h->addWidget(btnAceptar);
    h->addWidget(btnCancelar);
    g->addLayout(h, 5, 0, 1, 4);
    ui::connect(btnArchivo, &QPushButton::clicked, this, &TextImportDialog::btnArchivoClick);
    ui::connect(btnAceptar, &QPushButton::clicked, this, &TextImportDialog::btnAceptarClick);
    ui::connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TextImportDialog::Split TextImportDialog::split() const
{
    if (rbDelimitado->isChecked()) return Split::Delimiter;
    if (rbPosiciones->isChecked()) return Split::Positions;
    return Split::Automatic;
}

QChar TextImportDialog::delimiter() const
{
    const QString d = cbDelimitador->currentData().toString();
    // Without a current entry the data is empty and at(0) would be out of range, so the tab stands
    // in.
    return d.isEmpty() ? QChar(QLatin1Char('\t')) : d.at(0);
}

std::vector<int> TextImportDialog::positions() const
{
    std::vector<int> out;
    for (const QString& t : txtPosiciones->text().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int p = t.trimmed().toInt(&ok);
        // One bad entry rejects the whole list: "0, 10,20" gives 0, 10 and 20, while "0,10,10" and
        // "0,x" give nothing. An empty result therefore means either nothing typed or a wrong
        // list, and btnAceptarClick refuses both alike.
        if (!ok || p < 0 || (!out.empty() && p <= out.back())) return {};
        out.push_back(p);
    }
    return out;
}

void TextImportDialog::btnArchivoClick()
{
    const QString f = ui::openFile(
        this,
        QStringLiteral(
            "Archivos de texto (*.txt);;Archivos CSV (*.csv);;Archivos ASCII (*.asc);;Todos los archivos (*.*)"),
        QFileInfo(dataFile->text()).absolutePath());
    // An empty name leaves the path already in the edit as it was.
    if (!f.isEmpty()) dataFile->setText(f);
}

void TextImportDialog::btnAceptarClick()
{
    // isFile() fails for an empty path, a missing file and a folder alike.
    if (!QFileInfo(dataFile->text()).isFile()) {
        ui::error(QStringLiteral("Seleccione un archivo."), QStringLiteral("Aviso"));
        return;
    }
    // The positions count only when that option is checked, so a half-typed list does not block
    // the other two. Returning before accept() keeps the dialog open with its entries.
    if (split() == Split::Positions && positions().empty()) {
        ui::error(QStringLiteral("Escriba las posiciones de las columnas en orden, separadas por comas."),
                  QStringLiteral("Aviso"));
        return;
    }
    accept();
}

} // namespace ui
