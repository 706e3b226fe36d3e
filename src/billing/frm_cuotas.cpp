/*
 * Maintains the fee concepts through a form with two states: blank, where only adding is possible,
 * and loaded, where only changing and deleting are. The hidden Edit2 drives the switch: a key set
 * there fires Edit2Change(), which reads the concept and turns the buttons over, while limpiar()
 * empties the form and turns them back. Each write checks its permission first and takes the key
 * from Edit2, so the form may be cleared only after the write. Reads and writes share the query
 * dm->q1.
 */
#include "billing/frm_cuotas.h"
#include "billing/fee_concepts.h"
#include "billing/frm_busqueda_cuotas.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_cuotas* f_cuotas = nullptr;

namespace {
const QString kFeesTitle = QStringLiteral("Cuotas");

} // namespace

Tf_cuotas::Tf_cuotas(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_cuotas"));
    setWindowTitle(QStringLiteral("Catálogo de Cuotas"));
    setModal(true);

    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Cuotas"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Concepto :"), this), 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    ui::upperCase(Edit1);
    ui::fitColumn(Edit1, QStringLiteral("cuotas_concepto"), QStringLiteral("concepto"));
    g->addWidget(Edit1, 0, 1);
    AdvSmoothButton3 = ui::button(this, "AdvSmoothButton3", QStringLiteral("..."));
    g->addWidget(AdvSmoothButton3, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Tipo :"), this), 1, 0);
    ComboBox2 = new QComboBox(this); // not editable: only the list can be used
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Único"), QStringLiteral("Mensual")});
    // Shown only while the index is -1, the state limpiar() sets and btnAltasClick() refuses.
    ComboBox2->setPlaceholderText(QStringLiteral("Seleccionar Tipo"));
    g->addWidget(ComboBox2, 1, 1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->hide();
    ui::writesNoColumn(Edit2); // the loaded concept's key
    v->addLayout(g);

    auto* b = new QHBoxLayout;
    btnBajas = ui::button(this, "btnBajas", QStringLiteral("Bajas"));
    btnAltas = ui::button(this, "btnAltas", QStringLiteral("Altas"));
    btnLimpiar = ui::button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnActualizar = ui::button(this, "btnActualizar", QStringLiteral("Actualizar"));
    btnSalir = ui::button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnBajas, btnAltas, btnLimpiar, btnActualizar, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    // textChanged also fires for setText(), which textEdited does not; a hidden field is changed
    // only by code. It stays silent when the text is the same, so a key already loaded is not read
    // again until limpiar() has emptied the field.
    ui::connect(Edit2, &QLineEdit::textChanged, this, &Tf_cuotas::Edit2Change);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_cuotas::btnAltasClick);
    ui::connect(btnBajas, &QPushButton::clicked, this, &Tf_cuotas::btnBajasClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &Tf_cuotas::btnActualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_cuotas::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_cuotas::btnSalirClick);
    ui::connect(AdvSmoothButton3, &QPushButton::clicked, this, &Tf_cuotas::AdvSmoothButton3Click);
}

void Tf_cuotas::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Restoring the window from the system must not wipe a half-filled form.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_cuotas::FormShow() { limpiar(); }

void Tf_cuotas::limpiar()
{
    Edit1->clear();
    {
        // Unblocked, the clear would fire Edit2Change(), which calls limpiar() for an empty key
        // and would run the whole reset a second time.
        const QSignalBlocker block(Edit2);
        Edit2->clear();
    }
    {
        const QSignalBlocker block(ComboBox2);
        ComboBox2->setCurrentIndex(-1); // shows "Seleccionar Tipo"
    }
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    Edit1->setFocus();
}

void Tf_cuotas::Edit2Change()
{
    // A key emptied from elsewhere brings the form back to its blank state.
    if (Edit2->text().isEmpty()) {
        limpiar();
        return;
    }
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT concepto, frecuencia_de_pago FROM cuotas_concepto WHERE id = :id"));
    q.param(":id", Edit2->text());
    q.open();
    if (q.eof()) {
        // The query is shared, so it is closed on this way out as well as after a successful load.
        q.close();
        return;
    }
    Edit1->setText(q.field("concepto").str());
    {
        const QSignalBlocker block(ComboBox2);
        // findText() gives -1 for a stored text that is neither "Único" nor "Mensual", and the
        // combo then shows its prompt.
        ComboBox2->setCurrentIndex(ComboBox2->findText(q.field("frecuencia_de_pago").str()));
    }
    q.close();
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

void Tf_cuotas::btnAltasClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // Trimmed before the test, so a concept made of blanks counts as empty.
    const QString feeConcept = Edit1->text().trimmed();
    if (feeConcept.isEmpty()) {
        ui::error(QStringLiteral("Introducir concepto !"), kFeesTitle);
        Edit1->setFocus();
        return;
    }
    if (ComboBox2->currentIndex() < 0) {
        ui::error(QStringLiteral("Seleccionar Tipo !"), kFeesTitle);
        ComboBox2->setFocus();
        return;
    }
    const auto duplicate = [this] {
        ui::error(QStringLiteral("Ya existe la cuota !"), kFeesTitle);
        Edit1->setFocus();
    };
    // A false result means the concept exists already. The form is left as typed, with the focus
    // on the concept, so that it can be corrected and sent again.
    if (!billing::addFeeConcept(dm->q1, feeConcept, ComboBox2->currentText())) return duplicate();
    ui::info(QStringLiteral("Cuota insertada correctamente !"), kFeesTitle);
    limpiar();
}

void Tf_cuotas::btnActualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea modificar la cuota?"), kFeesTitle)) {
        // Declining drops the edits and the loaded concept alike; the stored values are not read
        // back.
        limpiar();
        return;
    }
    // Edit2 tells which row to change, while the other two fields carry the new values. On a
    // duplicate the concept stays loaded, so another name can be tried at once.
    if (!billing::changeFeeConcept(dm->q1, Edit2->text(), Edit1->text(), ComboBox2->currentText())) {
        ui::error(QStringLiteral("Ya existe la cuota !"), kFeesTitle);
        Edit1->setFocus();
        return;
    }
    limpiar();
    ui::info(QStringLiteral("Cuota modificada correctamente !"), kFeesTitle);
}

void Tf_cuotas::btnBajasClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    if (ui::ask(QStringLiteral("¿Desea eliminar la cuota?"), kFeesTitle)) {
        // Must run before limpiar(), which erases the key. The form is cleared whether the user
        // agrees or not.
        billing::removeFeeConcept(dm->q1, Edit2->text());
        ui::info(QStringLiteral("Cuota eliminada correctamente !"), kFeesTitle);
    }
    limpiar();
}

void Tf_cuotas::btnLimpiarClick() { limpiar(); }

void Tf_cuotas::btnSalirClick() { close(); }

void Tf_cuotas::AdvSmoothButton3Click()
{
    ui::showModal(*f_busqueda_cuotas);
    // The chosen key goes into Edit2, and its textChanged signal does the loading through
    // Edit2Change().
    ui::loadChosen(*f_busqueda_cuotas, Edit2);
}
