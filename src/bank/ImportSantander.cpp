#include "bank/ImportSantander.h"
#include "core/conexiones.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include <QFile>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormImportSantander* FormImportSantander = nullptr;

TFormImportSantander::TFormImportSantander(QWidget* parent)
    : bank::PantallaImportacion(parent, QStringLiteral("ImportSantander"))
{
    setObjectName(QStringLiteral("FormImportSantander"));
    setWindowTitle(QStringLiteral("Importa Santander"));
    auto* v = new QVBoxLayout(this);
    auto* titulo = new QLabel(QStringLiteral("Importar Santander"), this);
    QFont f = titulo->font();
    f.setPointSize(14);
    f.setBold(true);
    titulo->setFont(f);
    v->addWidget(titulo);

    auto* top = new QHBoxLayout;
    Button1 = boton("Button1", QStringLiteral("Importar"));
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    // A long path takes the free width instead of pushing the school box over its neighbours.
    Panel2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Panel2->setMinimumWidth(120);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(240);
    lblHomoclave = new QLabel(this);
    lblHomoclave->setObjectName(QStringLiteral("lblHomoclave"));
    CheckBox1 = new QCheckBox(QStringLiteral("Aplicar saldos en Nubra"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    aplicar_ = CheckBox1;
    top->addWidget(Button1);
    top->addWidget(Panel2, 1);
    top->addWidget(new QLabel(QStringLiteral("Escuela"), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("Homoclave"), this));
    top->addWidget(lblHomoclave);
    top->addWidget(CheckBox1);
    v->addLayout(top);

    AdvStringGrid1 = creaGrid("AdvStringGrid1");
    v->addWidget(AdvStringGrid1, 1);

    auto* bottom = new QHBoxLayout;
    bguardar = boton("bguardar", QStringLiteral("Guardar"));
    bnuevo = boton("bnuevo", QStringLiteral("Nuevo"));
    bsalir = boton("bsalir", QStringLiteral("Salir"));
    guardar_ = bguardar;
    bguardar->setEnabled(false);
    bottom->addStretch();
    bottom->addWidget(bguardar);
    bottom->addWidget(bnuevo);
    bottom->addWidget(bsalir);
    v->addLayout(bottom);

    ui::connect(Button1, &QPushButton::clicked, this, &TFormImportSantander::Button1Click);
    ui::connect(bguardar, &QPushButton::clicked, this, &TFormImportSantander::bguardarClick);
    ui::connect(bnuevo, &QPushButton::clicked, this, &TFormImportSantander::bnuevoClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &TFormImportSantander::bsalirClick);
}

void TFormImportSantander::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        FormShow();
    }
    });
}

void TFormImportSantander::FormShow()
{
    bnuevoClick();
    const QSignalBlocker b(ComboBox1);
    ComboBox1->clear();
    for (const bank::EscuelaEstado& e : bank::escuelasDelBanco(dm->CONEXION_KVR, QStringLiteral("SANTANDER")))
        ComboBox1->addItem(e.nombre);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 1 ? 1 : ComboBox1->count() - 1);
}

void TFormImportSantander::bnuevoClick()
{
    vaciaGrid();
    lineas_.clear();
    fijaEscuela(std::nullopt);
    bguardar->setEnabled(false);
}

void TFormImportSantander::Button1Click()
{
    bnuevoClick();
    const QString path = ui::abreArchivo(this, QStringLiteral("Archivos de Texto (*.txt)"));
    if (path.isEmpty()) {
        ui::notice(QStringLiteral("Cancelado"));
        return;
    }
    importaArchivo(path);
}

void TFormImportSantander::importaArchivo(const QString& path)
{
    bnuevoClick();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::error(QStringLiteral("No se pudo leer el archivo ") + path, QStringLiteral("Aviso"));
        return;
    }
    Panel2->setText(path);
    ClasificaDatos(f);
    if (lineas_.empty()) return;
    SeleccionaEsuela();
    if (escuela_) ActualizaStatus();
}

void TFormImportSantander::rechaza(const bank::ErrorLinea& e)
{
    vaciaGrid();
    lineas_.clear();
    fijaEscuela(std::nullopt);
    ui::error(bank::mensajeError(e), QStringLiteral("Aviso"));
}

void TFormImportSantander::ClasificaDatos(QIODevice& archivo)
{
    bank::EstadoAnchoFijo r = bank::leeEstadoAnchoFijo(archivo, text::codePageSetting());
    if (r.error) {
        rechaza(*r.error);
        return;
    }
    lineas_ = std::move(r.lineas);
    AdvStringGrid1->setRows(int(lineas_.size()) + 1);
    for (size_t i = 0; i < lineas_.size(); ++i) muestraLinea(int(i) + 1, lineas_[i]);
    AdvStringGrid1->resizeColumnsToContents();
}

void TFormImportSantander::SeleccionaEsuela()
{
    const auto e = bank::escuelaDeCuenta(dm->CONEXION_KVR, lineas_.front().cuenta);
    if (!e) {
        ui::error(QStringLiteral("No existe el num. de cuenta en algun colegio"), QStringLiteral("Aviso"));
        return;
    }
    // Every line must belong to a school of that company, or it would be
    // stored where no reconciliation ever lists it.
    const QStringList cuentas = bank::cuentasDeEmpresa(dm->CONEXION_KVR, e->bdEmpresa);
    for (const bank::LineaEstado& l : lineas_) {
        if (!cuentas.contains(l.cuenta)) {
            rechaza({l.lineaArchivo, QStringLiteral("la cuenta %1 no es de ninguna escuela de la empresa %2")
                                         .arg(l.cuenta, e->bdEmpresa)});
            return;
        }
    }
    {
        const QSignalBlocker b(ComboBox1);
        const int i = ComboBox1->findText(e->nombre);
        if (i < 0) ComboBox1->addItem(e->nombre);
        ComboBox1->setCurrentIndex(ComboBox1->findText(e->nombre));
    }
    fijaEscuela(e);
}

std::vector<int> TFormImportSantander::filas() const
{
    std::vector<int> out(lineas_.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = int(i) + 1;
    return out;
}

void TFormImportSantander::ActualizaStatus()
{
    if (!escuela_) return;
    bguardar->setEnabled(marcaGuardadas(lineas_, filas()) > 0);
}

void TFormImportSantander::bguardarClick()
{
    if (!escuela_ || lineas_.empty()) return;
    guardaNuevas(lineas_, filas());
}

void TFormImportSantander::bsalirClick()
{
    close();
}
