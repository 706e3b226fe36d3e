#include "core/frm_menu_principal.h"
#include "platform/ui/modal.h"
#include "students/frm_grados.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/controles_catalogo.h"
#include "students/escritura_estructura.h"
#include "students/estructura.h"
#include "students/frm_busqueda_grado.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_grados* f_grados = nullptr;

namespace {
const QString kTituloGrados = QStringLiteral("Grados");
const QString kModuloGrados = QStringLiteral("Catalogo Grados");
const QString kPromptGrados = QStringLiteral("Seleccione un nivel");
} // namespace

Tf_grados::Tf_grados(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_grados"));
    setWindowTitle(QStringLiteral("Catálogo de Grados"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Grados"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Descripción :"), this), 0, 0);
    Edit2 = edit_catalogo(this, "Edit2");
    ui::upperCase(Edit2);
    g->addWidget(Edit2, 0, 1);
    AdvSmoothButton3 = boton_catalogo(this, "AdvSmoothButton3", QStringLiteral("..."));
    g->addWidget(AdvSmoothButton3, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Nivel :"), this), 1, 0);
    ComboBox1 = lista_catalogo(this, "ComboBox1");
    g->addWidget(ComboBox1, 1, 1);
    Edit4 = edit_catalogo(this, "Edit4");
    Edit4->hide();
    g->addWidget(new QLabel(QStringLiteral("Status :"), this), 2, 0);
    g->addWidget(par_catalogo(this, RadioButton1, "RadioButton1", QStringLiteral("Activo"), RadioButton2,
                              "RadioButton2", QStringLiteral("No activo")), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Correo :"), this), 3, 0);
    g->addWidget(par_catalogo(this, RadioButton3, "RadioButton3", QStringLiteral("Si"), RadioButton4,
                              "RadioButton4", QStringLiteral("No")), 3, 1);
    Edit3 = edit_catalogo(this, "Edit3");
    Edit3->hide();
    v->addLayout(g);

    auto* b = new QHBoxLayout;
    btnAltas = boton_catalogo(this, "btnAltas", QStringLiteral("Altas"));
    btnBajas = boton_catalogo(this, "btnBajas", QStringLiteral("Bajas"));
    btnActualizar = boton_catalogo(this, "btnActualizar", QStringLiteral("Actualizar"));
    btnLimpiar = boton_catalogo(this, "btnLimpiar", QStringLiteral("Limpiar"));
    bimprimir = boton_catalogo(this, "bimprimir", QStringLiteral("Imprimir"));
    btnSalir = boton_catalogo(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnAltas, btnBajas, btnActualizar, btnLimpiar, bimprimir, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    enter_pasa_a(Edit2, ComboBox1);
    enter_pasa_a(ComboBox1, RadioButton1);
    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &Tf_grados::ComboBox1Change);
    connect(Edit3, &QLineEdit::textChanged, this, &Tf_grados::Edit3Change);
    connect(btnAltas, &QPushButton::clicked, this, &Tf_grados::btnAltasClick);
    connect(btnBajas, &QPushButton::clicked, this, &Tf_grados::btnBajasClick);
    connect(btnActualizar, &QPushButton::clicked, this, &Tf_grados::btnActualizarClick);
    connect(btnLimpiar, &QPushButton::clicked, this, &Tf_grados::btnLimpiarClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tf_grados::bimprimirClick);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_grados::btnSalirClick);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &Tf_grados::AdvSmoothButton3Click);
}

void Tf_grados::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_grados::FormShow()
{
    limpiar();
    llena_niveles();
}

void Tf_grados::llena_niveles()
{
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT idniveles, descripcion FROM niveles WHERE status = 1 ORDER BY idniveles"));
    q.open();
    for (; !q.eof(); q.next()) ComboBox1->addItem(q.field("descripcion").str(), q.field("idniveles").str());
    q.close();
    muestra_texto(ComboBox1, kPromptGrados);
}

void Tf_grados::limpiar()
{
    Edit2->clear();
    {
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) desmarca(r);
    muestra_texto(ComboBox1, kPromptGrados);
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit2->setFocus();
}

void Tf_grados::ComboBox1Change(int index)
{
    Edit4->setText(index >= 0 ? ComboBox1->itemData(index).toString() : QString());
}

void Tf_grados::Edit3Change()
{
    if (Edit3->text().isEmpty()) {
        limpiar();
        return;
    }
    const auto fila = estructura::lee(dm->q1, estructura::Tabla::Grados, Edit3->text());
    if (!fila) return;
    const estructura::Fila& f = *fila;
    Edit2->setText(f.at(QStringLiteral("descripcion")));
    const QString nivel = f.at(QStringLiteral("clave_nivel"));
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE idniveles = :id"));
    q.param(":id", nivel);
    q.open();
    muestra_texto(ComboBox1, q.eof() ? QString() : q.field("descripcion").str());
    q.close();
    Edit4->setText(nivel);
    (f.at(QStringLiteral("status")).toInt() == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (f.at(QStringLiteral("correo")).toInt() == 1 ? RadioButton3 : RadioButton4)->setChecked(true);
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

namespace {
estructura::Fila filaGrado(const Tf_grados& f)
{
    return {
        {QStringLiteral("descripcion"), f.Edit2->text()},
        {QStringLiteral("clave_nivel"), f.Edit4->text()},
        {QStringLiteral("status"), f.RadioButton1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("correo"), f.RadioButton3->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
    };
}

EscrituraEstructura escrituraGrados(Tf_grados& f)
{
    return {estructura::Tabla::Grados, kTituloGrados, kModuloGrados, QStringLiteral("Ya existe grado, favor de corregirlo."), [&f] { f.Edit2->setFocus(); }};
}
} // namespace

void Tf_grados::btnAltasClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) {
        Edit2->setFocus();
        return;
    }
    if (Edit2->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introducir descripción !"), kTituloGrados);
        Edit2->setFocus();
        return;
    }
    if (ComboBox1->currentText() == kPromptGrados) {
        ui::error(QStringLiteral("Seleccionar nivel !"), kTituloGrados);
        ComboBox1->setFocus();
        return;
    }
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ui::error(QStringLiteral("Seleccionar status !"), kTituloGrados);
        return;
    }
    if (!RadioButton3->isChecked() && !RadioButton4->isChecked()) {
        ui::error(QStringLiteral("Seleccionar correo !"), kTituloGrados);
        return;
    }
    if (alta_estructura(escrituraGrados(*this), filaGrado(*this), QStringLiteral("Grado insertado correctamente !"),
                        Edit2->text()))
        limpiar();
}

void Tf_grados::btnActualizarClick()
{
    if (!verifica_permiso(QStringLiteral("CAMBIOS"))) {
        Edit2->setFocus();
        return;
    }
    if (!ui::ask(QStringLiteral("¿Desea modificar el grado?"), kTituloGrados)) {
        limpiar();
        return;
    }
    if (cambio_estructura(escrituraGrados(*this), filaGrado(*this), Edit3->text(), QStringLiteral("Grado modificado correctamente !"),
                          Edit2->text()))
        limpiar();
}

void Tf_grados::btnBajasClick()
{
    if (!verifica_permiso(QStringLiteral("BAJAS"))) {
        Edit2->setFocus();
        return;
    }
    if (ui::ask(QStringLiteral("¿Desea eliminar el grado?"), kTituloGrados)) {
        borra_estructura(escrituraGrados(*this), Edit3->text(),
                         {QStringLiteral("Grado eliminado correctamente !"),
                          QStringLiteral("Ya existen alumnos en este grado, no puedes eliminarlo."), QStringLiteral("Ya existen grupos en este grado, no puedes eliminarlo.")},
                         Edit2->text());
    }
    limpiar();
}

void Tf_grados::btnLimpiarClick() { limpiar(); }

void Tf_grados::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_grado")); }

void Tf_grados::btnSalirClick() { close(); }

void Tf_grados::AdvSmoothButton3Click() { ui::showModal(*f_busqueda_grado); }
