/*
 * Collects one savings amount per student of a chosen group and stores the non-zero ones together.
 * Choosing a group fills the grid from alumnos with zero amounts, choosing a row opens the amount
 * dialog, and that dialog writes into the grid's current row through the global f_ahorro_captura.
 * Until Guardar is pressed the grid's text is the only place the amounts live, so whatever refills
 * or clears the grid drops them. Both global pointers must be set before a row is chosen.
 */
#include "bank/frm_ahorro_captura.h"
#include "bank/campus.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_ahorro_captura* f_ahorro_captura = nullptr;
Tf_ahorro_captura_cantidad* f_ahorro_captura_cantidad = nullptr;

using bank::campus::button;
using bank::campus::label;

namespace {
// btnGuardarClick compares cells with this text and not by value, so a row counts as not captured
// only when its amount is spelled exactly like this.
const QString kZeroSavingsCapture = QStringLiteral("0.00");
}

Tf_ahorro_captura_cantidad::Tf_ahorro_captura_cantidad(QWidget* parent)
    : AmountDialog(QStringLiteral("f_ahorro_captura_cantidad"), QStringLiteral("Cantidad"), true, parent)
{
    ui::fitNumber(tCantidad, QStringLiteral("ahorro_captura"), QStringLiteral("cantidad"));
    commit = [](const QString& text) {
        // Text that is no amount is told to the user and answered with false, before the grid is
        // touched.
        const std::optional<platform::Money> m = bank::capturedAmount(text);
        if (!m) {
            ui::error(ui::kBadAmount);
            return false;
        }
        ui::Grid* g = f_ahorro_captura->g;
        // The dialog keeps no row of its own: the amount goes to the row that is current when it
        // is committed.
        const int r = g->row();
        g->setCell(Tf_ahorro_captura::kQuantityColumn, r, m->plain());
        g->setCellAlign(Tf_ahorro_captura::kQuantityColumn, r, Qt::AlignRight | Qt::AlignVCenter);
        return true;
    };
}

void Tf_ahorro_captura_cantidad::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show event comes from the window system, for instance on restoring a
        // minimised window; resetting then would wipe an amount half typed.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_ahorro_captura_cantidad::FormShow()
{
    tCantidad->setText(kZeroSavingsCapture);
    tCantidad->setFocus();
    // With the zero selected, the first key typed replaces it.
    tCantidad->selectAll();
}

Tf_ahorro_captura::Tf_ahorro_captura(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_ahorro_captura"));
    setWindowTitle(QStringLiteral("Captura de ahorro"));
    setModal(true);
    resize(560, 520);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("   Ahorro")));

    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Grupo:"), this));
    cmbGrupo = new QComboBox(this);
    cmbGrupo->setObjectName(QStringLiteral("cmbGrupo"));
    cmbGrupo->setMinimumWidth(260);
    filters->addWidget(cmbGrupo);
    cmbGrupoID = new QComboBox(this);
    cmbGrupoID->setObjectName(QStringLiteral("cmbGrupoID"));
    cmbGrupoID->hide();
    filters->addStretch();
    filters->addWidget(new QLabel(QStringLiteral("Ciclo:"), this));
    lblCiclo = label(this, "lblCiclo");
    filters->addWidget(lblCiclo);
    v->addLayout(filters);

    g = bank::campus::gridWidget(
        this, "g", {QStringLiteral("Matricula"), QStringLiteral("Nombre"), QStringLiteral("Cantidad")}, {100, 300, 80});
    g->setColAlign(kQuantityColumn, Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(g, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnGuardar = button(this, "btnGuardar", QStringLiteral("Guardar"));
    btnLimpiar = button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* b : {btnGuardar, btnLimpiar, btnSalir}) buttons->addWidget(b);
    v->addLayout(buttons);
    btnGuardar->setEnabled(false);

    // activated fires on the user's choice, not on setCurrentIndex, so limpiar does not come back
    // here. It also fires when the same group is chosen again, which reloads the grid and zeroes
    // its amounts.
    ui::connect(cmbGrupo, &QComboBox::activated, this, &Tf_ahorro_captura::cmbGrupoChange);
    ui::connect(g, &ui::Grid::rowChosen, this, &Tf_ahorro_captura::gDblClickCell);
    ui::connect(btnGuardar, &QPushButton::clicked, this, &Tf_ahorro_captura::btnGuardarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_ahorro_captura::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_ahorro_captura::btnSalirClick);
}

void Tf_ahorro_captura::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Only a show asked for by the program starts a new capture; one from the window system
        // leaves the captured amounts alone.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_ahorro_captura::FormShow()
{
    cmbGrupo->setFocus();
    // The groups are loaded before limpiar, which selects the first entry of both combos.
    cargar_combo();
    limpiar();
}

void Tf_ahorro_captura::cargar_combo() { bank::campus::loadGroups(dm->q1, cmbGrupo, cmbGrupoID); }

void Tf_ahorro_captura::limpiar()
{
    // Two rows are the heading and one blank line. The blank enrolment in row 1 is what
    // hasStudents reads as "no students", so the cells are emptied as well.
    g->setRows(2);
    for (int c = 0; c < g->cols(); ++c) g->setCell(c, 1, QString());
    {
        // Both combos move with their signals blocked, so no listener sees one changed and the
        // other not yet.
        const QSignalBlocker a(cmbGrupo), b(cmbGrupoID);
        cmbGrupo->setCurrentIndex(0);
        cmbGrupoID->setCurrentIndex(0);
    }
    lblCiclo->setText(sesion.ciclo_escolar);
    cmbGrupo->setFocus();
    btnGuardar->setEnabled(false);
}

void Tf_ahorro_captura::btnLimpiarClick()
{
    cmbGrupo->setFocus();
    limpiar();
}

void Tf_ahorro_captura::cmbGrupoChange()
{
    // The id combo follows first, because cargar_grid takes the group's id from its current text.
    // Entry 0 stands for no group.
    cmbGrupoID->setCurrentIndex(cmbGrupo->currentIndex());
    if (cmbGrupo->currentIndex() <= 0)
        limpiar();
    else
        cargar_grid();
}

void Tf_ahorro_captura::cargar_grid()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT matricula, CONCAT_WS(' ', apellidop, apellidom, nombres) AS nombre "
                         "FROM alumnos WHERE id_grupo = :grupo"));
    q.param(":grupo", cmbGrupoID->currentText().toLongLong());
    q.open();
    // A group without students gets the same blank line as limpiar, but stays selected and keeps
    // Guardar disabled.
    if (q.eof()) {
        q.close();
        g->setRows(2);
        for (int c = 0; c < g->cols(); ++c) g->setCell(c, 1, QString());
        btnGuardar->setEnabled(false);
        return;
    }
    btnGuardar->setEnabled(true);
    ui::Grid::Batch batch(*g);
    // One row more than the students, for the heading: 30 students give 31 rows, filled from 1 to
    // 30.
    g->setRows(q.rowCount() + 1);
    for (int r = 1; !q.eof(); q.next(), ++r) {
        g->setCell(kEnrolmentColumn, r, q.field("matricula").str());
        g->setCell(kNameColumn, r, q.field("nombre").str());
        g->setCell(kQuantityColumn, r, kZeroSavingsCapture);
    }
    q.close();
}

bool Tf_ahorro_captura::hasStudents()
{
    if (cmbGrupo->currentIndex() <= 0) {
        ui::notice(QStringLiteral("Seleccione un grupo"));
        return false;
    }
    // A group of one student also has two rows, so the row count alone does not tell; the
    // enrolment must be empty too.
    if (g->rows() == 2 && g->cell(kEnrolmentColumn, 1).isEmpty()) {
        ui::notice(QStringLiteral("No existen registros"));
        return false;
    }
    return true;
}

void Tf_ahorro_captura::gDblClickCell()
{
    if (!hasStudents()) return;
    ui::showModal(*f_ahorro_captura_cantidad);
}

void Tf_ahorro_captura::btnGuardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!hasStudents()) return;
    std::vector<bank::SavingsDeposit> deposits;
    for (int r = 1; r < g->rows(); ++r) {
        // With amounts 0.00, 50.00 and 0.00 only the second row becomes a deposit.
        if (g->cell(kQuantityColumn, r) == kZeroSavingsCapture || g->cell(kEnrolmentColumn, r).isEmpty()) continue;
        deposits.push_back({g->cell(kEnrolmentColumn, r), g->cell(kQuantityColumn, r)});
    }
    if (deposits.empty()) {
        ui::notice(QStringLiteral("No hay cantidades por guardar."));
        return;
    }
    const core::AuditLog log = [](const QString& m, const QString& d, const QString& k) { dm->log(m, d, k); };
    const QString group = cmbGrupo->currentText();
    // The token is asked for by the group and its deposits, and settled only once the save is
    // reported as stored. On the early return the amounts stay in the grid and the token stays
    // unsettled for the next attempt.
    const QString& token = saveToken_.forContent(bank::savingsContent(group, deposits));
    if (!bank::campus::storedOrTold(bank::saveSavings(dm->q1, deposits, sesion.ciclo_escolar, group, log, token)))
        return;
    saveToken_.settle();
    ui::notice(QStringLiteral("Se guardo el ahorro."));
    // Group and students stay for another capture. With the amounts back at zero, a second press
    // of Guardar finds no deposits and stops at the notice.
    for (int r = 1; r < g->rows(); ++r) g->setCell(kQuantityColumn, r, kZeroSavingsCapture);
}
