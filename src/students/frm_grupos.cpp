#include "core/frm_menu_principal.h"
#include "platform/ui/modal.h"
#include "students/frm_grupos.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/controles_catalogo.h"
#include "students/escritura_estructura.h"
#include "students/estructura.h"
#include "students/frm_busqueda_grupo.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_grupos* f_grupos = nullptr;

namespace {
const QString kTituloGrupos = QStringLiteral("Grupos");
const QString kModuloGrupos = QStringLiteral("Catalogo Grupos");
const QString kPromptGrupos = QStringLiteral("Seleccione un grado");
// A grade as the list shows it: its description and its level's, joined by one blank.
const QString kGradoNivel = QStringLiteral("CONCAT(g.descripcion, ' ', IFNULL(n.descripcion, ''))");
} // namespace

Tf_grupos::Tf_grupos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_grupos"));
    setWindowTitle(QStringLiteral("Catálogo de Grupos"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Grupos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Grupo :"), this), 0, 0);
    Edit1 = edit_catalogo(this, "Edit1");
    ui::upperCase(Edit1);
    g->addWidget(Edit1, 0, 1);
    AdvSmoothButton3 = boton_catalogo(this, "AdvSmoothButton3", QStringLiteral("..."));
    g->addWidget(AdvSmoothButton3, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Grado :"), this), 1, 0);
    ComboBox1 = lista_catalogo(this, "ComboBox1");
    g->addWidget(ComboBox1, 1, 1);
    Edit2 = edit_catalogo(this, "Edit2");
    Edit2->hide();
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

    connect(ComboBox1, qOverload<int>(&QComboBox::activated), this, &Tf_grupos::ComboBox1Change);
    connect(Edit3, &QLineEdit::textChanged, this, &Tf_grupos::Edit3Change);
    connect(btnAltas, &QPushButton::clicked, this, &Tf_grupos::btnAltasClick);
    connect(btnBajas, &QPushButton::clicked, this, &Tf_grupos::btnBajasClick);
    connect(btnActualizar, &QPushButton::clicked, this, &Tf_grupos::btnActualizarClick);
    connect(btnLimpiar, &QPushButton::clicked, this, &Tf_grupos::btnLimpiarClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tf_grupos::bimprimirClick);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_grupos::btnSalirClick);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &Tf_grupos::AdvSmoothButton3Click);
}

void Tf_grupos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_grupos::FormShow()
{
    limpiar();
    llena_grados();
}

void Tf_grupos::llena_grados()
{
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT g.idgrados, %1 AS texto FROM grados g "
                         "LEFT JOIN niveles n ON g.clave_nivel = n.idniveles ORDER BY g.idgrados").arg(kGradoNivel));
    q.open();
    for (; !q.eof(); q.next()) ComboBox1->addItem(q.field("texto").str(), q.field("idgrados").str());
    q.close();
    muestra_texto(ComboBox1, kPromptGrupos);
}

void Tf_grupos::limpiar()
{
    Edit1->clear();
    {
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    muestra_texto(ComboBox1, kPromptGrupos);
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit1->setFocus();
}

void Tf_grupos::ComboBox1Change(int index)
{
    Edit2->setText(index >= 0 ? ComboBox1->itemData(index).toString() : QString());
}

void Tf_grupos::Edit3Change()
{
    const auto fila = estructura::lee(dm->q1, estructura::Tabla::Grupos, Edit3->text());
    if (!fila) return;
    const estructura::Fila& f = *fila;
    Edit1->setText(f.at(QStringLiteral("grupo")));
    const QString grado = f.at(QStringLiteral("clave_grado"));
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT %1 AS texto FROM grados g LEFT JOIN niveles n ON g.clave_nivel = n.idniveles "
                         "WHERE g.idgrados = :id").arg(kGradoNivel));
    q.param(":id", grado);
    q.open();
    muestra_texto(ComboBox1, q.eof() ? QString() : q.field("texto").str());
    q.close();
    Edit2->setText(grado);
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

namespace {
estructura::Fila filaGrupo(const Tf_grupos& f)
{
    return {{QStringLiteral("grupo"), f.Edit1->text()}, {QStringLiteral("clave_grado"), f.Edit2->text()}};
}

EscrituraEstructura escrituraGrupos(Tf_grupos& f)
{
    return {estructura::Tabla::Grupos, kTituloGrupos, kModuloGrupos, QStringLiteral("Ya existe el grupo, favor de corregirlo."), [&f] { f.limpiar(); }};
}
} // namespace

void Tf_grupos::btnAltasClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) {
        Edit1->setFocus();
        return;
    }
    if (Edit1->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("Introducir grupo !"), kTituloGrupos);
        return;
    }
    if (ComboBox1->currentText() == kPromptGrupos) {
        ui::error(QStringLiteral("Seleccionar un grado !"), kTituloGrupos);
        ComboBox1->setFocus();
        return;
    }
    if (alta_estructura(escrituraGrupos(*this), filaGrupo(*this), QStringLiteral("Grupo insertado correctamente !"),
                        Edit1->text()))
        limpiar();
}

void Tf_grupos::btnActualizarClick()
{
    if (!verifica_permiso(QStringLiteral("CAMBIOS"))) {
        Edit1->setFocus();
        return;
    }
    if (!ui::ask(QStringLiteral("¿Desea modificar el grupo?"), kTituloGrupos)) {
        limpiar();
        return;
    }
    if (Edit1->text().isEmpty()) {
        ui::error(QStringLiteral("Introducir grupo !"), kTituloGrupos);
        return;
    }
    if (ComboBox1->currentText() == kPromptGrupos) {
        ui::error(QStringLiteral("Seleccionar un grado !"), kTituloGrupos);
        return;
    }
    if (cambio_estructura(escrituraGrupos(*this), filaGrupo(*this), Edit3->text(), QStringLiteral("Grupo modificado correctamente !"),
                          Edit1->text()))
        limpiar();
}

void Tf_grupos::btnBajasClick()
{
    if (!verifica_permiso(QStringLiteral("BAJAS"))) {
        Edit1->setFocus();
        return;
    }
    if (ui::ask(QStringLiteral("¿Desea eliminar el grupo?"), kTituloGrupos)) {
        borra_estructura(escrituraGrupos(*this), Edit3->text(),
                         {QStringLiteral("Grupo eliminado correctamente !"),
                          QStringLiteral("Ya existen alumnos en este grupo, no puedes eliminarlo."), {}},
                         Edit1->text());
    }
    limpiar();
}

void Tf_grupos::btnLimpiarClick() { limpiar(); }

void Tf_grupos::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_grupos")); }

void Tf_grupos::btnSalirClick() { close(); }

void Tf_grupos::AdvSmoothButton3Click() { ui::showModal(*f_busqueda_grupo); }
