/*
 * Asks for one grade in a modal dialog and writes it straight into the capture form's grid. When
 * shown, it reads var_oficial and valor_celda from that form to choose and prefill either the
 * numeric edit or the A/NA list. Enter in that control stores the entry at the form's col and row,
 * turns printing off and closes the box as accepted. The capture form must therefore exist, with
 * its public state set, before the box is shown.
 */
#include "academics/frm_captura_calificaciones_calif.h"
#include "academics/frm_captura_calificaciones.h"
#include "academics/grade_rules.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_captura_calificaciones_calif* f_captura_calificaciones_calif = nullptr;

Tf_captura_calificaciones_calif::Tf_captura_calificaciones_calif(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_captura_calificaciones_calif"));
    setWindowTitle(QStringLiteral("Calificacion"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Calificación:"), this);
    v->addWidget(lblTitulo);
    tCalif = new QLineEdit(this);
    tCalif->setObjectName(QStringLiteral("tCalif"));
    // Typed or pasted: digits and one ".", whatever the locale; more than two
    // decimals are rounded when the grade is taken.
    tCalif->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,3}(\\.\\d*)?")), tCalif));
    // The grade lands in one of the term columns, all of one width.
    ui::fitColumn(tCalif, QStringLiteral("captura_calificaciones"), QStringLiteral("1bim"));
    tCalif->setAlignment(Qt::AlignRight);
    v->addWidget(tCalif);
    cmbAc = new QComboBox(this);
    cmbAc->setObjectName(QStringLiteral("cmbAc"));
    cmbAc->addItems({QStringLiteral("Acreditado (A)"), QStringLiteral("No Acreditado (NA)")});
    ui::pickOnly(cmbAc);
    v->addWidget(cmbAc);
    tCalif->installEventFilter(this);
    cmbAc->installEventFilter(this);
}

void Tf_captura_calificaciones_calif::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, for example on restoring a minimised
        // window; refilling then would overwrite what the user has typed.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_captura_calificaciones_calif::FormShow()
{
    const Tf_captura_calificaciones& f = *f_captura_calificaciones;
    tCalif->setVisible(f.var_oficial);
    cmbAc->setVisible(!f.var_oficial);
    if (f.var_oficial) {
        tCalif->setText(f.valor_celda);
        tCalif->setFocus();
        tCalif->selectAll();
        return;
    }
    // Without a preselection for the cell's text, the list keeps the index it already has.
    if (const auto na = academics::grading::preseleccionNA(f.valor_celda)) cmbAc->setCurrentIndex(*na ? 1 : 0);
    cmbAc->setFocus();
}

bool Tf_captura_calificaciones_calif::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (e->type() == QEvent::KeyPress) {
                const int k = static_cast<QKeyEvent*>(e)->key();
                if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                    if (o == tCalif)
                        tCalifEnter();
                    else if (o == cmbAc)
                        cmbAcEnter();
                    // Reporting the key as handled keeps Enter from also reaching the control or
                    // the dialog's own key handling.
                    return true;
                }
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

void Tf_captura_calificaciones_calif::tCalifEnter()
{
    Tf_captura_calificaciones& f = *f_captura_calificaciones;
    const academics::grading::Capture c = academics::grading::validateCapture(
        tCalif->text(), academics::grading::scale(f.lblSemestral->text()), f.g1_activo);
    // A refused entry leaves the grid untouched and the box open, with the text selected so that
    // typing replaces it.
    if (!c.error.isEmpty()) {
        ui::notice(c.error);
        tCalif->setFocus();
        tCalif->selectAll();
        return;
    }
    (f.g1_activo ? f.g1 : f.g2)->setCell(f.col, f.row, c.celda);
    // The averages are worked out for g1 only, and after setCell, so that they can take in the new
    // grade.
    if (f.g1_activo) f.afterCapture(f.col);
    f.btnImprimir->setEnabled(false);
    accept();
}

void Tf_captura_calificaciones_calif::cmbAcEnter()
{
    Tf_captura_calificaciones& f = *f_captura_calificaciones;
    // Index 1 is the second item added in the constructor, so the order of the items there decides
    // which mark is stored.
    f.g2->setCell(f.col, f.row, cmbAc->currentIndex() == 1 ? QStringLiteral("NA") : QStringLiteral("A"));
    f.btnImprimir->setEnabled(false);
    accept();
}
