#include "core/frm_menu_principal.h"
#include "platform/ui/modal.h"
#include "students/frm_niveles.h"
#include "core/conexiones.h"
#include "core/permisos.h"
#include "platform/ui/reglas_captura.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/controles_catalogo.h"
#include "students/escritura_estructura.h"
#include "students/estructura.h"
#include "students/frm_busqueda_nivel.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_niveles* f_niveles = nullptr;

namespace {
const QString kTituloNiveles = QStringLiteral("Niveles");
const QString kModuloNiveles = QStringLiteral("Catalogo Nivel");
} // namespace

Tf_niveles::Tf_niveles(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_niveles"));
    setWindowTitle(QStringLiteral("Catálogo de Niveles"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Niveles"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Descripción :"), this), 0, 0);
    Edit2 = edit_catalogo(this, "Edit2");
    rechaza_numeros(Edit2);
    g->addWidget(Edit2, 0, 1);
    AdvSmoothButton3 = boton_catalogo(this, "AdvSmoothButton3", QStringLiteral("..."));
    g->addWidget(AdvSmoothButton3, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Status :"), this), 1, 0);
    g->addWidget(par_catalogo(this, RadioButton1, "RadioButton1", QStringLiteral("Activo"), RadioButton2, "RadioButton2",
                     QStringLiteral("No activo")), 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Semestral :"), this), 2, 0);
    g->addWidget(par_catalogo(this, RadioButton3, "RadioButton3", QStringLiteral("Si"), RadioButton4, "RadioButton4",
                     QStringLiteral("No")), 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Cuatrimestral :"), this), 3, 0);
    g->addWidget(par_catalogo(this, RadioButton5, "RadioButton5", QStringLiteral("Si"), RadioButton6, "RadioButton6",
                     QStringLiteral("No")), 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Calificación mínima :"), this), 4, 0);
    Edit1 = edit_catalogo(this, "Edit1");
    rechaza_letras(Edit1);
    g->addWidget(Edit1, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Registro SEP :"), this), 5, 0);
    Edit4 = edit_catalogo(this, "Edit4");
    ui::upperCase(Edit4);
    g->addWidget(Edit4, 5, 1);
    Edit3 = edit_catalogo(this, "Edit3");
    Edit3->hide();
    ui::fitColumns(QStringLiteral("niveles"), {{Edit2, "descripcion"}, {Edit1, "calf"}, {Edit4, "registro_sep"}});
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

    enter_pasa_a(Edit2, RadioButton1);
    connect(Edit3, &QLineEdit::textChanged, this, &Tf_niveles::Edit3Change);
    connect(btnAltas, &QPushButton::clicked, this, &Tf_niveles::btnAltasClick);
    connect(btnBajas, &QPushButton::clicked, this, &Tf_niveles::btnBajasClick);
    connect(btnActualizar, &QPushButton::clicked, this, &Tf_niveles::btnActualizarClick);
    connect(btnLimpiar, &QPushButton::clicked, this, &Tf_niveles::btnLimpiarClick);
    connect(bimprimir, &QPushButton::clicked, this, &Tf_niveles::bimprimirClick);
    connect(btnSalir, &QPushButton::clicked, this, &Tf_niveles::btnSalirClick);
    connect(AdvSmoothButton3, &QPushButton::clicked, this, &Tf_niveles::AdvSmoothButton3Click);
}

void Tf_niveles::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void Tf_niveles::FormShow() { limpiar(); }

void Tf_niveles::limpiar()
{
    for (QLineEdit* e : {Edit2, Edit1, Edit4}) e->clear();
    {
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        desmarca(r);
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit2->setFocus();
}

void Tf_niveles::Edit3Change()
{
    const auto fila = estructura::lee(dm->q1, estructura::Tabla::Niveles, Edit3->text());
    if (!fila) return;
    const estructura::Fila& f = *fila;
    Edit2->setText(f.at(QStringLiteral("descripcion")));
    (f.at(QStringLiteral("status")).toInt() == 1 ? RadioButton1 : RadioButton2)->setChecked(true);
    (f.at(QStringLiteral("semestral")).toInt() == 1 ? RadioButton3 : RadioButton4)->setChecked(true);
    (f.at(QStringLiteral("cuatrimestral")) == QLatin1String("1") ? RadioButton5 : RadioButton6)->setChecked(true);
    Edit1->setText(f.at(QStringLiteral("calf")));
    Edit4->setText(f.at(QStringLiteral("registro_sep")));
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

bool Tf_niveles::valida(bool recortando)
{
    auto texto = [recortando](QLineEdit* e) { return recortando ? e->text().trimmed() : e->text(); };
    if (texto(Edit2).isEmpty()) {
        ui::error(QStringLiteral("Introducir descripción !"), kTituloNiveles);
        Edit2->setFocus();
        return false;
    }
    if (!RadioButton1->isChecked() && !RadioButton2->isChecked()) {
        ui::error(QStringLiteral("Seleccinar status !"), kTituloNiveles);
        return false;
    }
    if (!RadioButton3->isChecked() && !RadioButton4->isChecked()) {
        ui::error(QStringLiteral("Seleccionar semestre si/no !"), kTituloNiveles);
        return false;
    }
    if (RadioButton3->isChecked() && RadioButton5->isChecked()) {
        ui::error(QStringLiteral("No se puede seleccionar semestral y cuatrimestral con SI!"), kTituloNiveles);
        return false;
    }
    if (texto(Edit1).isEmpty()) {
        ui::error(QStringLiteral("Introducir calificación mínima !"), kTituloNiveles);
        Edit1->setFocus();
        return false;
    }
    return true;
}

namespace {
estructura::Fila filaNivel(const Tf_niveles& f)
{
    return {
        {QStringLiteral("descripcion"), f.Edit2->text()},
        {QStringLiteral("status"), f.RadioButton1->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("semestral"), f.RadioButton3->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("cuatrimestral"), f.RadioButton5->isChecked() ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("calf"), f.Edit1->text()},
        {QStringLiteral("registro_sep"), f.Edit4->text()},
    };
}

EscrituraEstructura escrituraNiveles(Tf_niveles& f)
{
    return {estructura::Tabla::Niveles, kTituloNiveles, kModuloNiveles, QStringLiteral("Ya existe el nivel, favor de corregirlo."), [&f] { f.Edit2->setFocus(); }};
}
} // namespace

void Tf_niveles::btnAltasClick()
{
    if (!verifica_permiso(QStringLiteral("ALTAS"))) {
        Edit2->setFocus();
        return;
    }
    if (!valida(true)) return;
    if (alta_estructura(escrituraNiveles(*this), filaNivel(*this), QStringLiteral("Nivel insertado correctamente !"),
                        Edit2->text()))
        limpiar();
}

void Tf_niveles::btnActualizarClick()
{
    if (!verifica_permiso(QStringLiteral("CAMBIOS"))) {
        Edit2->setFocus();
        return;
    }
    if (!ui::ask(QStringLiteral("¿Desea modificar el Nivel?"), kTituloNiveles)) {
        limpiar();
        return;
    }
    if (!valida(false)) return;
    if (cambio_estructura(escrituraNiveles(*this), filaNivel(*this), Edit3->text(), QStringLiteral("Nivel modificado correctamente !"),
                          Edit2->text()))
        limpiar();
}

void Tf_niveles::btnBajasClick()
{
    if (!verifica_permiso(QStringLiteral("BAJAS"))) {
        Edit2->setFocus();
        return;
    }
    if (ui::ask(QStringLiteral("¿Desea eliminar el nivel?"), kTituloNiveles)) {
        borra_estructura(escrituraNiveles(*this), Edit3->text(),
                         {QStringLiteral("Nivel eliminado correctamente !"),
                          QStringLiteral("Ya existen alumnos en este nivel, no puedes eliminarlo."),
                          QStringLiteral("Ya existen grados en este nivel, no puedes eliminarlo."),
                          QStringLiteral("Ya existen cuotas en este nivel, no puedes eliminarlo."),
                          QStringLiteral("Ya existen documentos en este nivel, no puedes eliminarlo.")},
                         Edit2->text());
    }
    limpiar();
}

void Tf_niveles::btnLimpiarClick() { limpiar(); }

void Tf_niveles::bimprimirClick() { f_menu_principal->openScreen(QStringLiteral("Tf_reporte_nivel")); }

void Tf_niveles::btnSalirClick() { close(); }

void Tf_niveles::AdvSmoothButton3Click() { ui::showModal(*f_busqueda_nivel); }
