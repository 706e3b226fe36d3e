#include "academics/frm_crear_departamentos.h"
#include "academics/catalogos_personal.h"
#include "academics/frm_busqueda_departamentos.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/builders.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_crear_departamentos* f_crear_departamentos = nullptr;

namespace {
const QString kTituloCrearDepartamentos = QStringLiteral("Altas de departamentos");
const QString kModuloCrearDepartamentos = QStringLiteral("Catalogo Departamentos");
} // namespace

Tf_crear_departamentos::Tf_crear_departamentos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_crear_departamentos"));
    setWindowTitle(QStringLiteral("Altas de Departamentos"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(kTituloCrearDepartamentos, this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Descripción:"), this), 0, 0);
    edDescripcion = ui::lineEdit(this, "edDescripcion");
    ui::upperCase(edDescripcion);
    edDescripcion->setMaxLength(100);
    g->addWidget(edDescripcion, 0, 1);
    btnBuscar = ui::button(this, "btnBuscar", QStringLiteral("..."));
    g->addWidget(btnBuscar, 0, 2);
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    v->addLayout(g);
    v->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
            {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
            {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
            {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
            {&btnImprimir, "btnImprimir", QStringLiteral("Imprimir")},
            {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_crear_departamentos::btnAltasClick);
    ui::connect(btnBajas, &QPushButton::clicked, this, &Tf_crear_departamentos::btnBajasClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_crear_departamentos::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_crear_departamentos::limpiar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tf_crear_departamentos::btnImprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &QDialog::close);
    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tf_crear_departamentos::btnBuscarClick);
}

void Tf_crear_departamentos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
    });
}

void Tf_crear_departamentos::FormShow() { limpiar(); }

void Tf_crear_departamentos::limpiar()
{
    edDescripcion->clear();
    Edit3->clear();
    btnAltas->setEnabled(true);
    btnActualizar->setEnabled(false);
    btnBajas->setEnabled(false);
    edDescripcion->setFocus();
}

void Tf_crear_departamentos::elige(const QString& id, const QString& descripcion)
{
    Edit3->setText(id);
    edDescripcion->setText(descripcion);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
    btnAltas->setEnabled(false);
}

void Tf_crear_departamentos::btnAltasClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) return;
    const QString d = edDescripcion->text().trimmed();
    if (d.isEmpty()) {
        ui::error(QStringLiteral("Introducir una Descripcion!"), kTituloCrearDepartamentos);
        edDescripcion->setFocus();
        return;
    }
    if (personal::existe(dm->query_kvr1, personal::kDepartamentos, d)) {
        ui::error(QStringLiteral("Este Departamento ya esta dado de alta!"), kTituloCrearDepartamentos);
        edDescripcion->clear();
        edDescripcion->setFocus();
        return;
    }
    personal::inserta(dm->query_kvr1, personal::kDepartamentos, {d});
    ui::info(QStringLiteral("Descripcion capturada correctamente !"), kTituloCrearDepartamentos);
    dm->log(kModuloCrearDepartamentos, d, QStringLiteral("ALTAS"));
    limpiar();
}

void Tf_crear_departamentos::btnActualizarClick()
{
    if (!verifica_permiso(QStringLiteral("CAMBIOS"))) return;
    const QString d = edDescripcion->text().trimmed();
    if (d.isEmpty()) {
        ui::error(QStringLiteral("Introducir una Descripcion !"), kTituloCrearDepartamentos);
        edDescripcion->setFocus();
        return;
    }
    if (ui::ask(QStringLiteral("¿Desea modificar el Departamento?"), kTituloCrearDepartamentos)) {
        personal::actualiza(dm->query_kvr1, personal::kDepartamentos, Edit3->text(), {d});
        ui::info(QStringLiteral("Registro modificado correctamente !"), kTituloCrearDepartamentos);
        dm->log(kModuloCrearDepartamentos, d, QStringLiteral("CAMBIOS"));
    }
    limpiar();
}

void Tf_crear_departamentos::btnBajasClick()
{
    if (!verifica_permiso(QStringLiteral("BAJAS"))) return;
    if (ui::ask(QStringLiteral("¿Desea eliminar el Departamento?"), kTituloCrearDepartamentos)) {
        personal::borra(dm->query_kvr1, personal::kDepartamentos, Edit3->text());
        ui::info(QStringLiteral("Departamento eliminado correctamente !"), kTituloCrearDepartamentos);
        dm->log(kModuloCrearDepartamentos, edDescripcion->text(), QStringLiteral("BAJAS"));
    }
    limpiar();
}

void Tf_crear_departamentos::btnImprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_departamentos")); }

void Tf_crear_departamentos::btnBuscarClick()
{
    ui::showModal(*f_busqueda_departamentos);
    if (f_busqueda_departamentos->eleccion) {
        const QStringList& fila = f_busqueda_departamentos->chosenRow();
        elige(fila.value(0), fila.value(1));
    }
}
