/*
 * Lists the school's registrations whose asistio is still '0' and mails a message to the ticked
 * ones. Each showing of the dialog runs limpia and then consulta, and typing in the name box runs
 * consulta again with the filter on. Every row carries in hidden columns what the sending needs,
 * so bvalidarClick works from the grid without reading the table again. After a complete sending
 * the rows are marked and the list is loaded afresh without a filter.
 */
#include "students/frm_v7_validacion.h"
#include "core/conexiones.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/search_grid.h"
#include "students/vinculo7.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_v7_validacion* f_v7_validacion = nullptr;

namespace {

const QString kProgrammeValidationTitle = QStringLiteral("Vinculo 7");
const QString kMarkCaption = QStringLiteral("Marcar Todos");
const QString kDesmarcar = QStringLiteral("Desmarcar Todos");

// Digits and Enter are refused with the programme's notice; the rest is typed.
class NoNumbers : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
                auto* k = static_cast<QKeyEvent*>(e);
                // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so
                // both are tested.
                const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
                // Keys that type nothing, such as the arrows, have an empty text; that test comes
                // first because at(0) needs at least one character. Returning false hands the key
                // on to the box, returning true swallows it.
                if (!enter && (k->text().isEmpty() || !k->text().at(0).isDigit())) return false;
                ui::info(QStringLiteral("No puedes escribir números !"), kProgrammeValidationTitle);
                return true;
            },
            true);
    }
};

} // namespace

Tf_v7_validacion::Tf_v7_validacion(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_v7_validacion"));
    setWindowTitle(QStringLiteral("Validación Vinculo 7"));
    setModal(true);
    resize(800, 520);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("  Validación de Padres a Vinculo 7"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Busqueda por nombre:"), this));
    EditNombre = ui::lineEdit(this, "EditNombre");
    ui::writesNoColumn(EditNombre);
    // The box is the filter's parent, so Qt deletes the filter together with it.
    EditNombre->installEventFilter(new NoNumbers(EditNombre));
    h->addWidget(EditNombre, 1);
    v->addLayout(h);
    stringvalida = new ui::Grid(this);
    stringvalida->setObjectName(QStringLiteral("stringvalida"));
    stringvalida->setCols(9);
    v->addWidget(stringvalida, 1);
    auto* b = new QHBoxLayout;
    bmarcar = ui::button(this, "bmarcar", kMarkCaption);
    bvalidar = ui::button(this, "bvalidar", QStringLiteral("Validar"));
    bSalir = ui::button(this, "bSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {bmarcar, bvalidar, bSalir}) b->addWidget(x);
    v->addLayout(b);

    // The list follows the box's text as it stands after each change.
    ui::connect(EditNombre, &QLineEdit::textEdited, this, &Tf_v7_validacion::EditNombreChange);
    ui::connect(stringvalida, &ui::Grid::checkToggled, this, &Tf_v7_validacion::stringvalidaCheckBoxClick);
    ui::connect(bmarcar, &QPushButton::clicked, this, &Tf_v7_validacion::bmarcarClick);
    ui::connect(bvalidar, &QPushButton::clicked, this, &Tf_v7_validacion::bvalidarClick);
    ui::connect(bSalir, &QPushButton::clicked, this, &Tf_v7_validacion::bSalirClick);
}

void Tf_v7_validacion::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, for example when a minimised window is
        // restored; reloading then would lose the ticks and the typed name.
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_v7_validacion::FormShow()
{
    limpia();
    consulta();
}

void Tf_v7_validacion::limpia()
{
    stringvalida->clearRows();
    // Clearing from code does not count as typing for textEdited, so EditNombreChange does not run
    // here and turn the filter back on.
    EditNombre->clear();
    stringvalida->setHeaders({QStringLiteral("Asistio"), QStringLiteral("Nombre"), QStringLiteral("Maestro"),
                              QStringLiteral("Matrícula"), QStringLiteral("Clave"), QString(), QString(), QString(),
                              QString()});
    // Width 0 stands for a hidden column: 5 to 8 hold mail, pswd, fec_insc and iduser_encuesta,
    // which bvalidarClick reads by number.
    const int widths[] = {50, 250, 250, 95, 100, 0, 0, 0, 0};
    for (int c = 0; c < 9; ++c) {
        stringvalida->setColWidth(c, widths[c]);
        stringvalida->setColumnHidden(c, widths[c] == 0);
    }
    bvalidar->setEnabled(false);
    filter_ = false;
}

void Tf_v7_validacion::consulta()
{
    db::Query& q = dm->qa;
    QString sql = QStringLiteral("SELECT iduser_encuesta, nombre, maestro, matricula, clave, mail, pswd, fec_insc "
                                 "FROM user_encuesta WHERE asistio = '0' AND homo = :homo");
    // The condition and its parameter below hang on the same flag; they must change together, or
    // the statement and its bound values no longer match.
    if (filter_) sql += QStringLiteral(" AND nombre LIKE :nombre");
    q.sql(sql + QStringLiteral(" ORDER BY nombre"));
    q.param(":homo", sesion.homoclave);
    if (filter_) q.param(":nombre", ui::containsPattern(EditNombre->text()));
    q.open();
    const ui::Grid::Batch batch(*stringvalida);
    stringvalida->clearRows();
    // Taken before the loop, which leaves the query at its end even when there were rows.
    const bool any = !q.eof();
    for (; !q.eof(); q.next()) {
        const QDateTime f = q.field("fec_insc").dateTime();
        // The order of these nine values fixes the column numbers used in the other methods: 0 is
        // the tick, 1 the name, 4 the clave, 8 the row id. Moving one means changing the headers,
        // the widths and bvalidarClick too.
        const int r = stringvalida->addRow({QString(), q.field("nombre").str(), q.field("maestro").str(),
                                            q.field("matricula").str(), q.field("clave").str(), q.field("mail").str(),
                                            q.field("pswd").str(), f.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                            q.field("iduser_encuesta").str()});
        stringvalida->setCheckCell(0, r, false);
    }
    q.close();
    // The rows have just been added unticked, so the button offers marking again; with an empty
    // list there is nothing to mark or validate.
    bmarcar->setEnabled(any);
    if (any)
        bmarcar->setText(kMarkCaption);
    else
        bvalidar->setEnabled(false);
}

void Tf_v7_validacion::EditNombreChange()
{
    // The flag stays on, also when the box is emptied again, until limpia resets it.
    filter_ = true;
    consulta();
}

void Tf_v7_validacion::stringvalidaCheckBoxClick()
{
    bool anyOne = false;
    // Row 0 holds the headers, so the data starts at 1; the loop ends at the first ticked row
    // because one is enough.
    for (int r = 1; r < stringvalida->rows() && !anyOne; ++r) anyOne = stringvalida->isChecked(0, r);
    bvalidar->setEnabled(anyOne);
}

void Tf_v7_validacion::bmarcarClick()
{
    // The caption is the button's only state, so it is compared with the same constant that
    // consulta puts back after a reload.
    const bool check = bmarcar->text() == kMarkCaption;
    for (int r = 1; r < stringvalida->rows(); ++r) stringvalida->setCheckCell(0, r, check);
    bmarcar->setText(check ? kDesmarcar : kMarkCaption);
    bvalidar->setEnabled(check);
}

void Tf_v7_validacion::bvalidarClick()
{
    // Rows are marked in one statement once the sends end, also when a send
    // fails: the rows mailed before the failing one are marked, the rest stay
    // pending.
    QStringList sent;
    const auto mark = [&sent] {
        students::vinculo7::markValidated(dm->qb, sent);
        sent.clear();
    };
    try {
        for (int r = 1; r < stringvalida->rows(); ++r) {
            if (!stringvalida->isChecked(0, r)) continue;
            const QString html = students::vinculo7::validationBody(stringvalida->cell(1, r), stringvalida->cell(4, r),
                                                                    stringvalida->cell(6, r), stringvalida->cell(7, r));
            students::vinculo7::sendValidation(stringvalida->cell(5, r), html);
            // Added only once the send has returned: with rows 1, 2 and 3 ticked and a failure in
            // 2, the list holds the id of row 1 alone and row 3 is not tried.
            sent << stringvalida->cell(8, r);
        }
    } catch (...) {
        mark();
        // Passed on after the marking, so the success notice below is not shown for a broken run.
        throw;
    }
    mark();
    ui::info(QStringLiteral("Registro(s) validados !"), kProgrammeValidationTitle);
    // Dropping the name filter first makes consulta list all the registrations of the school that
    // are still pending.
    limpia();
    consulta();
}
