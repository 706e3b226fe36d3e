/*
 * Lists one student's invoices from the database and shows the chosen one as a PDF beside the
 * list. A number typed or picked in the student search goes through txtMatriculaEnter to
 * ConsultaFacturas, which fills the grid and keeps the full student key in matricula.
 * Double-clicking a row then combines that key with the row's request id to download the PDF and
 * load it into documento, which the viewer displays. A search must therefore come before a
 * download, and Limpiar takes the screen back to its empty state.
 */
#include "billing/frm_cob_facturas.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/net/http_get.h"
#include "platform/settings.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/frm_busqueda_alumnos.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QShowEvent>
#include <QTemporaryFile>
#include <QVBoxLayout>

Tf_cob_facturas* f_cob_facturas = nullptr;

namespace {
const QString kInvoiceCollectionTitle = QStringLiteral("Facturas");
// httpGet is called directly from the double-click handler, so this also bounds how long the
// screen can stay unresponsive.
constexpr int kPdfTimeoutSec = 30;
} // namespace

Tf_cob_facturas::Tf_cob_facturas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_cob_facturas"));
    setWindowTitle(QStringLiteral("Revisión de Facturas"));
    setModal(true);
    resize(1200, 720);
    auto* h = new QHBoxLayout(this);
    auto* left = new QWidget(this);
    auto* vi = new QVBoxLayout(left);
    vi->setContentsMargins(0, 0, 0, 0);
    WebBrowser1 = new QPdfView(left);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    documento = new QPdfDocument(this);
    // The view only refers to the document; the dialog owns it, and later code loads and closes
    // documento without touching the view.
    WebBrowser1->setDocument(documento);
    WebBrowser1->setPageMode(QPdfView::PageMode::MultiPage);
    WebBrowser1->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    vi->addWidget(WebBrowser1, 1);
    MensajeEspera = new QFrame(left);
    MensajeEspera->setObjectName(QStringLiteral("MensajeEspera"));
    MensajeEspera->setFrameShape(QFrame::Box);
    MensajeEspera->setWindowTitle(QStringLiteral("Mensaje de espera"));
    auto* ve = new QVBoxLayout(MensajeEspera);
    ve->addWidget(new QLabel(QStringLiteral("Cargando Factura, favor de esperar..."), MensajeEspera));
    MensajeEspera->hide();
    vi->addWidget(MensajeEspera);
    h->addWidget(left, 3);

    auto* right = new QWidget(this);
    auto* vd = new QVBoxLayout(right);
    auto* titleText = new QLabel(kInvoiceCollectionTitle, right);
    titleText->setObjectName(QStringLiteral("lblTitulo"));
    vd->addWidget(titleText);
    vd->addWidget(new QLabel(QStringLiteral("Matrícula del Alumno:"), right));
    auto* hm = new QHBoxLayout;
    txtMatricula = new QLineEdit(right);
    txtMatricula->setObjectName(QStringLiteral("txtMatricula"));
    ui::writesNoColumn(txtMatricula);
    // Limits the typed part only; ConsultaFacturas puts the session's homoclave in front of it.
    txtMatricula->setMaxLength(11);
    hm->addWidget(txtMatricula);
    bbuscar_alumno = new QPushButton(QStringLiteral("..."), right);
    bbuscar_alumno->setObjectName(QStringLiteral("bbuscar_alumno"));
    bbuscar_alumno->setToolTip(QStringLiteral("Buscar Alumnos"));
    bbuscar_alumno->setAutoDefault(false);
    hm->addWidget(bbuscar_alumno);
    AdvSmoothButton4 = new QPushButton(QStringLiteral("Limpiar"), right);
    AdvSmoothButton4->setObjectName(QStringLiteral("AdvSmoothButton4"));
    AdvSmoothButton4->setAutoDefault(false);
    hm->addWidget(AdvSmoothButton4);
    btnsalir = new QPushButton(QStringLiteral("Salir"), right);
    btnsalir->setObjectName(QStringLiteral("btnsalir"));
    btnsalir->setAutoDefault(false);
    hm->addWidget(btnsalir);
    vd->addLayout(hm);
    gridFacturacion = new ui::Grid(right);
    gridFacturacion->setObjectName(QStringLiteral("gridFacturacion"));
    gridFacturacion->setCols(5);
    // Widths follow the column order of the headers set in Limpiar.
    const int widths[] = {70, 90, 115, 70, 140};
    for (int c = 0; c < 5; ++c) {
        gridFacturacion->setColWidth(c, widths[c]);
        gridFacturacion->setColAlign(c, Qt::AlignCenter);
    }
    gridFacturacion->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: rgb(220, 235, 252); }"));
    vd->addWidget(gridFacturacion, 1);
    h->addWidget(right, 2);

    // The filter sees each key before the line edit does, so it can refuse characters and keep
    // Enter from reaching the dialog.
    txtMatricula->installEventFilter(this);
    ui::connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_cob_facturas::bbuscar_alumnoClick);
    ui::connect(AdvSmoothButton4, &QPushButton::clicked, this, &Tf_cob_facturas::Limpiar);
    ui::connect(btnsalir, &QPushButton::clicked, this, &Tf_cob_facturas::btnsalirClick);
    ui::connect(gridFacturacion, &ui::Grid::rowChosen, this, &Tf_cob_facturas::gridFacturacionDblClick);
}

void Tf_cob_facturas::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored. Skipping them keeps the current list and PDF; only a show made by the
        // program resets the screen.
        if (!e->spontaneous()) FormShow();
    });
}

bool Tf_cob_facturas::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (o == txtMatricula && e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    txtMatriculaEnter();
                    return true;
                }
                const QString t = k->text();
                // Editing and movement keys must pass, or the field could not be corrected. The
                // empty-text test also lets through keys that produce no character, such as Shift
                // or F5.
                const bool control = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete
                                     || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Tab
                                     || t.isEmpty();
                // isDigit() accepts digits of other scripts as well, so the code limit narrows it
                // to 0-9: the Arabic-Indic three (U+0663, 1635) is a digit but is refused because
                // 1635 is not below 128.
                if (!control && !(t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128)) {
                    ui::info(QStringLiteral("Introduzca solo números,por favor"), kInvoiceCollectionTitle);
                    return true;
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_cob_facturas::FormShow() { Limpiar(); }

void Tf_cob_facturas::Limpiar()
{
    matricula.clear();
    id_solicitud.clear();
    txtMatricula->clear();
    txtMatricula->setFocus();
    // Row 0 holds the headers and row 1 stays blank. Double-clicking the blank row does nothing,
    // because gridFacturacionDblClick ignores an empty request id.
    gridFacturacion->setRows(2);
    gridFacturacion->setHeaders({QStringLiteral("RECIBO"), QStringLiteral("SOLICITUD"), QStringLiteral("MES SOLICITUD"),
                                 QStringLiteral("FOLIO"), QStringLiteral("FECHA EMISIÓN")});
    for (int c = 0; c < 5; ++c) gridFacturacion->setCell(c, 1, QString());
    documento->close();
    MensajeEspera->hide();
}

void Tf_cob_facturas::txtMatriculaEnter()
{
    if (txtMatricula->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("La matrícula del alumno no puede estar vacía"), kInvoiceCollectionTitle);
        return;
    }
    ConsultaFacturas();
}

void Tf_cob_facturas::bbuscar_alumnoClick()
{
    const QString m = core::busca_alumno();
    // A cancelled search leaves the typed number and the current list as they were.
    if (f_busqueda_alumnos->salir || m.isEmpty()) return;
    txtMatricula->setText(m);
    txtMatriculaEnter();
}

void Tf_cob_facturas::ConsultaFacturas()
{
    // Kept for the later download, so editing the text box after a search does not change whose
    // invoice is requested. With homoclave "AB" and "123" typed, the key is "AB123".
    matricula = sesion.homoclave + txtMatricula->text();
    db::Query& q = dm->Qf;
    // Both joins are inner: an invoice is listed only if its student is in registro under this
    // homoclave and its request exists in solicitudes. Newest invoices come first.
    q.sql(QStringLiteral("SELECT f.recibo, f.id_solicitud, s.mes, s.year, f.folio, f.fecha FROM facturas f "
                         "JOIN registro r ON f.homoclave = r.usuario JOIN solicitudes s ON f.id_solicitud = s.id "
                         "WHERE r.homo = :homo AND f.homoclave = :clave ORDER BY f.fecha DESC"));
    q.param(":homo", sesion.homoclave).param(":clave", matricula.trimmed());
    q.open();
    if (q.eof()) {
        ui::error(QStringLiteral("No se encontraron facturas"), kInvoiceCollectionTitle);
        // Also empties matricula, so no key remains from a search that found nothing.
        Limpiar();
        return;
    }
    gridFacturacion->clearRows();
    for (; !q.eof(); q.next()) {
        const QString mes =
            billing::invoiceMonthName(int(q.field("mes").integer())) + QLatin1Char(' ') + q.field("year").str();
        // The order must match the headers in Limpiar, and the request id must stay in column 1,
        // where gridFacturacionDblClick reads it.
        gridFacturacion->addRow({q.field("recibo").str(), q.field("id_solicitud").str(), mes, q.field("folio").str(),
                                 q.field("fecha").str()});
    }
}

void Tf_cob_facturas::gridFacturacionDblClick()
{
    const int r = gridFacturacion->row();
    if (r < gridFacturacion->fixedRows()) return;
    const QString id = gridFacturacion->cell(1, r).trimmed();
    if (id.isEmpty()) return;
    const QString base = platform::appSettings().value(QStringLiteral("facturacion_web")).toString().trimmed();
    if (base.isEmpty()) {
        ui::error(QStringLiteral("No está configurada la dirección del servidor de facturas (facturacion_web)."),
                  kInvoiceCollectionTitle);
        return;
    }
    MensajeEspera->show();
    // Lets the waiting panel be painted now; the download below blocks the event loop until it
    // ends.
    QApplication::processEvents();
    id_solicitud = id;
    // Stays empty on success. Each failure only records its text, so the panel is hidden in one
    // place before a message appears.
    QString failure;
    try {
        const net::HttpResponse resp =
            net::httpGet(billing::invoiceAddress(base, matricula, id_solicitud), kPdfTimeoutSec);
        if (resp.status != 200) {
            failure = QStringLiteral("El servidor de facturas respondió %1.").arg(resp.status);
        } else {
            // The page is read from a file of its own: loading from a file reports its outcome at once.
            QTemporaryFile dataFile;
            // The tests run in order and stop at the first failure. The flush matters because
            // load() opens the file by name and would miss bytes still held in the write buffer.
            if (!dataFile.open() || dataFile.write(resp.body) != resp.body.size() || !dataFile.flush())
                failure = QStringLiteral("No se pudo guardar la factura.");
            else if (documento->load(dataFile.fileName()) != QPdfDocument::Error::None)
                failure = QStringLiteral("La respuesta del servidor de facturas no es un PDF.");
        }
    } catch (const net::Error& e) {
        failure = e.message();
    }
    MensajeEspera->hide();
    if (!failure.isEmpty()) {
        // Removes an invoice shown earlier, so it is not mistaken for the one that failed to load.
        documento->close();
        ui::error(failure, kInvoiceCollectionTitle);
    }
}

// The list and PDF are left as they are; the next show clears them through FormShow.
void Tf_cob_facturas::btnsalirClick() { reject(); }
