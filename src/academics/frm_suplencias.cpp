/*
 * Registers and cancels a teacher's substitutions for one date. The teacher, the date and the kind
 * of substitution all lead to busca_suplencias(), which shows either what is already registered,
 * open to cancelling only, or the classes of that day, ready to be registered. btnAltasClick()
 * saves the ticked rows and runs the lookup again. clave_maestro keeps the chosen teacher between
 * events, and fixed_ says whether ticks are locked.
 */
#include "academics/frm_suplencias.h"
#include "academics/substitutions.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/permissions.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_form.h"
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_suplencias* f_suplencias = nullptr;

namespace {
const QString kSubstitutionsTitle = QStringLiteral("SUPLENCIAS");
}

Tf_suplencias::Tf_suplencias(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_suplencias"));
    setWindowTitle(QStringLiteral("REGISTRO DE SUPLENCIAS"));
    setModal(true);
    resize(720, 520);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("   Suplencias"), this);
    v->addWidget(lblTitulo);
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel(QStringLiteral("Maestro a suplir"), this));
    lblmaestro = new QLabel(this);
    lblmaestro->setObjectName(QStringLiteral("lblmaestro"));
    lblmaestro->setMinimumWidth(260);
    h->addWidget(lblmaestro, 1);
    bbuscar_alumno = new QPushButton(QStringLiteral("..."), this);
    bbuscar_alumno->setObjectName(QStringLiteral("bbuscar_alumno"));
    bbuscar_alumno->setToolTip(QStringLiteral("Buscar Alumnos"));
    h->addWidget(bbuscar_alumno);
    v->addLayout(h);
    auto* h2 = new QHBoxLayout;
    h2->addWidget(new QLabel(QStringLiteral("Suplente"), this));
    tsuplente = new QLineEdit(this);
    tsuplente->setObjectName(QStringLiteral("tsuplente"));
    ui::upperCase(tsuplente);
    ui::fitColumn(tsuplente, QStringLiteral("suplencias"), QStringLiteral("suplente"));
    h2->addWidget(tsuplente, 1);
    v->addLayout(h2);
    auto* h3 = new QHBoxLayout;
    rgtipo = new reports::RadioGroup(QStringLiteral("rgtipo"), QStringLiteral("Tipo Suplencia"),
                                     {QStringLiteral("Día Completo"), QStringLiteral("Horas")}, this);
    h3->addWidget(rgtipo);
    h3->addWidget(new QLabel(QStringLiteral("Selecciona la fecha a suplir"), this));
    dtfecha = reports::datePicker(QStringLiteral("dtfecha"), this);
    h3->addWidget(dtfecha);
    v->addLayout(h3);
    g = new ui::Grid(this);
    g->setObjectName(QStringLiteral("g"));
    g->setCols(8);
    // Column 3 is the tick; the hidden columns 6 and 7 carry the group and subject ids, which
    // btnAltasClick() reads back when saving.
    g->setHeaders({QString(), QStringLiteral("Día"), QStringLiteral("Hora"), QStringLiteral(" *"),
                   QStringLiteral("Grupo"), QStringLiteral("Materia"), QString(), QString()});
    for (auto [c, w] : {std::pair{1, 117}, {2, 136}, {3, 22}, {4, 148}, {5, 100}}) g->setColWidth(c, w);
    for (int c : {0, 6, 7}) g->hideCol(c);
    g->setRows(2);
    v->addWidget(g, 1);
    auto* b = new QHBoxLayout;
    const auto button = [this, b](const char* name, const QString& text) {
        QPushButton* x = ui::button(this, name, text);
        b->addWidget(x);
        return x;
    };
    btnAltas = button("btnAltas", QStringLiteral("Altas"));
    btncancelar = button("btncancelar", QStringLiteral("Cancelar"));
    btnLimpiar = button("btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = button("btnSalir", QStringLiteral("Salir"));
    v->addLayout(b);
    ui::connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_suplencias::bbuscar_alumnoClick);
    ui::connect(dtfecha, &QDateEdit::userDateChanged, this, &Tf_suplencias::dtfechaChange);
    ui::connect(rgtipo, &reports::RadioGroup::clicked, this, &Tf_suplencias::rgtipoClick);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_suplencias::btnAltasClick);
    ui::connect(btncancelar, &QPushButton::clicked, this, &Tf_suplencias::btncancelarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_suplencias::btnLimpiarClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_suplencias::btnSalirClick);
    // Registered rows and whole-day rows keep their ticks.
    ui::connect(g, &ui::Grid::checkToggled, this, [this](int col, int row, bool checked) {
        // Setting the tick again can only come back with checked true, which fails this test, so
        // the handler does not loop.
        if (fixed_ && checked == false) g->setCheckCell(col, row, true);
    });
    btnLimpiarClick();
}

// Shows sent by the window system, such as restoring a minimised window, are spontaneous and keep
// the entries; other shows start the form afresh.
void Tf_suplencias::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_suplencias::FormShow()
{
    btnLimpiarClick();
    dtfecha->setFocus();
}

// Leaves the heading row and one blank row, the state btnAltasClick() recognises by the empty cell
// in row 1.
void Tf_suplencias::reinicia()
{
    g->clearRows();
    g->setRows(2);
}

// An empty id means nobody was picked and keeps the teacher already shown. The id is stored
// because later changes of date or kind repeat the lookup with it.
void Tf_suplencias::bbuscar_alumnoClick()
{
    const QString id = core::busca_maestro(3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    if (id.isEmpty()) return;
    clave_maestro = id;
    lblmaestro->setText(core::nombre_empleado(id));
    busca_suplencias(id);
}

void Tf_suplencias::dtfechaChange() { busca_suplencias(clave_maestro); }

// Rebuilds the grid, so ticks set by hand under the previous kind are lost.
void Tf_suplencias::rgtipoClick() { busca_suplencias(clave_maestro); }

// Registered substitutions take precedence: when there are any for the date, the day's classes are
// not read and only cancelling is enabled. Otherwise the classes are shown and only adding is
// enabled.
void Tf_suplencias::busca_suplencias(const QString& idMaestro)
{
    reinicia();
    const auto fill = [this](const std::vector<academics::substitutions::Lesson>& lessons, bool checked) {
        ui::Grid::Batch batch(*g);
        // One row more than lessons, for the headings: 3 lessons give 4 rows, filled from 1 to 3.
        g->setRows(int(lessons.size()) + 1);
        int r = 1;
        for (const academics::substitutions::Lesson& k : lessons) {
            g->setCell(1, r, k.dia);
            g->setCell(2, r, k.hora);
            g->setCheckCell(3, r, checked);
            g->setCell(4, r, k.grupo);
            g->setCell(5, r, k.materia);
            g->setCell(6, r, k.groupId);
            g->setCell(7, r, k.subjectId);
            ++r;
        }
    };
    const std::vector<academics::substitutions::Lesson> registered =
        academics::substitutions::registeredLessons(dm->CONEXION_COLEGIO, idMaestro, dtfecha->date());
    if (!registered.empty()) {
        fixed_ = true;
        fill(registered, true);
        btnAltas->setEnabled(false);
        btncancelar->setEnabled(true);
        return;
    }
    const std::vector<academics::substitutions::Lesson> lessons =
        academics::substitutions::classesOfDay(dm->CONEXION_COLEGIO, idMaestro, dtfecha->date());
    // Only Horas, index 1, lets the user pick lessons; a full day ticks them all and locks them.
    // fixed_ is set before filling because the checkToggled handler consults it.
    fixed_ = rgtipo->itemIndex() != 1;
    if (!lessons.empty()) fill(lessons, fixed_);
    btnAltas->setEnabled(true);
    btncancelar->setEnabled(false);
}

void Tf_suplencias::btnAltasClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (tsuplente->text().trimmed().isEmpty()) {
        ui::error(QStringLiteral("El suplente no puede estar vacio"), kSubstitutionsTitle);
        tsuplente->setFocus();
        return;
    }
    // A blank first row means there are no classes to cover, so this ends without a message.
    if (g->cell(1, 1).isEmpty()) return;
    std::vector<academics::substitutions::Lesson> checkedLessons;
    // Row 0 is the headings. The values follow the field order of Lesson, so column 3, the tick
    // itself, is skipped.
    for (int r = 1; r < g->rows(); ++r)
        if (g->isChecked(3, r))
            checkedLessons.push_back(
                {g->cell(1, r), g->cell(2, r), g->cell(4, r), g->cell(5, r), g->cell(6, r), g->cell(7, r)});
    if (checkedLessons.empty()) {
        ui::error(QStringLiteral("Seleccione las clases a suplir"), kSubstitutionsTitle);
        return;
    }
    using academics::substitutions::SubstitutionSave;
    switch (academics::substitutions::registerSubstitutions(dm->CONEXION_COLEGIO, clave_maestro, tsuplente->text(),
                                                            rgtipo->itemIndex() == 1 ? 1 : 0, dtfecha->date(),
                                                            checkedLessons)) {
    case SubstitutionSave::Saved: ui::info(QStringLiteral("Guardado con éxito"), kSubstitutionsTitle); break;
    case SubstitutionSave::AlreadyRegistered:
        ui::error(QStringLiteral("El maestro ya tiene suplencias registradas en esa fecha."), kSubstitutionsTitle);
        break;
    case SubstitutionSave::NoTeacher: ui::error(kTeacherGone, kSubstitutionsTitle); break;
    }
    // Runs after a refusal too. After a save the lookup finds the new rows and switches the
    // buttons to cancelling; when the date was already taken it brings up those registrations.
    busca_suplencias(clave_maestro);
}

void Tf_suplencias::btncancelarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!ui::ask(QStringLiteral("¿Desea Cancelar las suplencias?"), kSubstitutionsTitle)) return;
    // Only teacher and date are passed, so the cancellation covers the whole day and the ticks
    // play no part.
    academics::substitutions::cancel(dm->CONEXION_COLEGIO, clave_maestro, dtfecha->date());
    ui::info(QStringLiteral("Registro Cancelado con Éxito"), kSubstitutionsTitle);
}

// Returns the form to no teacher, full day and today's date. The id is emptied before the date is
// reset, so a lookup set off by the date change would run without the previous teacher; the grid
// and buttons are set last so that their blank state stands.
void Tf_suplencias::btnLimpiarClick()
{
    dtfecha->setFocus();
    tsuplente->clear();
    lblmaestro->clear();
    clave_maestro.clear();
    rgtipo->setItemIndex(0);
    reports::today(dtfecha);
    reinicia();
    btnAltas->setEnabled(true);
    btncancelar->setEnabled(false);
}

void Tf_suplencias::btnSalirClick()
{
    dtfecha->setFocus();
    close();
}
