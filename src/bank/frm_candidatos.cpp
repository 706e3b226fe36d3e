/*
 * Registers the candidates of a school cycle and captures the votes each one received.
 * Tf_candidatos gets a student from the search dialog through a registered callback, looks up
 * group, grade and level, and adds or removes the candidate; its grid also shows other cycles, but
 * without the key needed to remove. Tf_votos lists the current cycle's candidates and opens
 * Tf_cantidad_votos for one row, which writes the accepted amount straight back into the cell
 * named by fila and columna. The list queries share dm->q1, so each is read to its end and closed
 * before the next.
 */
#include "bank/frm_candidatos.h"
#include "bank/campus.h"
#include "core/conexiones.h"
#include "core/cycles.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include <QFormLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

Tf_candidatos* f_candidatos = nullptr;
// The amount dialog reads and writes the vote grid through this pointer, so f_votos must be set
// before f_cantidad_votos is shown or commits.
Tf_votos* f_votos = nullptr;
Tf_cantidad_votos* f_cantidad_votos = nullptr;

using bank::campus::button;
using bank::campus::kGroupCaption;
using bank::campus::label;

namespace {

const QString kCandidatesCaption = QStringLiteral("Candidatos");
const QString kVotesTitle = QStringLiteral("Votos");
const QString kSearchCaption = QStringLiteral("Buscar candidatos");
const QString kCandidateExists = QStringLiteral("Ya existe el candidato, favor de corregirlo.");
// Marks a candidate without captured votes. btnAltasClick compares the cell's text with it and not
// its numeric value, so whatever resets a quantity has to write exactly this text.
const QString kZeroCandidates = QStringLiteral("0.00");

// The candidates of a cycle whose grade, group and level still exist, by level.
const QString kRecordCaption =
    QStringLiteral("SELECT c.matricula, c.nombre, c.grupo, c.grado, c.nivel, %1 AS salon FROM candidatos c "
                   "JOIN grupos gr ON gr.idgrupos = c.grupo JOIN grados gd ON gd.idgrados = c.grado "
                   "JOIN niveles nv ON nv.idniveles = c.nivel WHERE c.ciclo_escolar = :ciclo ORDER BY c.nivel, c.id");

} // namespace

Tf_candidatos::Tf_candidatos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_candidatos"));
    setWindowTitle(kCandidatesCaption);
    setModal(true);
    resize(680, 560);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("   Registro de Candidatos")));
    auto* f = new QFormLayout;
    auto* name = new QHBoxLayout;
    Edit1 = ui::lineEdit(this, "Edit1");
    // Not typed by hand: the name comes from the search dialog's answer, together with the
    // matricula in Edit2, so the two always belong to the same student.
    Edit1->setEnabled(false);
    bbuscar = button(this, "bbuscar", QStringLiteral("..."));
    bbuscar->setToolTip(QStringLiteral("Buscar Alumnos"));
    name->addWidget(Edit1, 1);
    name->addWidget(bbuscar);
    f->addRow(QStringLiteral("Nombre :"), name);
    Edit2 = ui::lineEdit(this, "Edit2");
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit2->hide();
    Edit3->hide();
    ui::fitColumn(Edit1, QStringLiteral("candidatos"), QStringLiteral("nombre"));
    ui::fitNumber(Edit2, QStringLiteral("candidatos"), QStringLiteral("matricula"));
    ui::writesNoColumn(Edit3); // the pick that loads the student
    Label3 = label(this, "Label3");
    Label5 = label(this, "Label5");
    Label7 = label(this, "Label7");
    Label9 = label(this, "Label9");
    Label10 = label(this, "Label10");
    // Never shown: it keeps the matricula of the clicked grid row, which btnBajasClick removes.
    Label10->hide();
    f->addRow(QStringLiteral("Grado y Grupo :"), Label3);
    f->addRow(QStringLiteral("Nivel :"), Label5);
    f->addRow(QStringLiteral("Clave Nubra :"), Label7);
    f->addRow(QStringLiteral("Ciclo escolar :"), Label9);
    v->addLayout(f);
    v->addWidget(bank::campus::band(this, QStringLiteral("   Candidatos Registrados")));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The text typed to search for a cycle must not become an entry of the cycle list.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    v->addWidget(ComboBox1);
    gridBusqueda = bank::campus::gridWidget(
        this, "gridBusqueda", {QString(), QStringLiteral("Nombre del candidato"), QStringLiteral("Grupo")},
        {0, 300, 300});
    v->addWidget(gridBusqueda, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnAltas = button(this, "btnAltas", QStringLiteral("Altas"));
    btnBajas = button(this, "btnBajas", QStringLiteral("Bajas"));
    btnLimpiar = button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnAltas, btnBajas, btnLimpiar, btnSalir}) b->addWidget(x);
    v->addLayout(b);

    ui::connect(ComboBox1, &QComboBox::activated, this, &Tf_candidatos::ComboBox1Change);
    // textEdited fires for the user's typing and not for setEditText, so putting the search
    // caption back does not start a search.
    ui::connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &Tf_candidatos::ComboBox1Change);
    ui::connect(gridBusqueda, &ui::Grid::cellClick, this, &Tf_candidatos::gridBusquedaClick);
    ui::connect(bbuscar, &QPushButton::clicked, this, &Tf_candidatos::bbuscarClick);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_candidatos::btnAltasClick);
    ui::connect(btnBajas, &QPushButton::clicked, this, &Tf_candidatos::btnBajasClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_candidatos::limpiar);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_candidatos::btnSalirClick);

    // The answer's fields go by position: 0 is the matricula, 1 and 2 are joined with a space into
    // the name, 4 goes to Edit3. The callback holds this form's address, so the form has to
    // outlive the registration.
    students::registerStudentAnswer(students::StudentWaiter::Candidates, [this](const QStringList& row) {
        // Another screen's search may reach this callback too; modulo is set only while
        // bbuscarClick has the dialog open.
        if (modulo != QLatin1String("candidatos")) return;
        Edit1->setText(row.value(1) + QLatin1Char(' ') + row.value(2));
        Edit2->setText(row.value(0));
        Edit3->setText(row.value(4));
        // Called by hand once all three fields are in place, because the look-up reads the
        // matricula from Edit2.
        Edit3Change();
    });
}

void Tf_candidatos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Spontaneous show events come from the window system, for example when a minimised window
        // is restored. Reloading on those would wipe a student already picked.
        if (!e->spontaneous()) FormShow();
    });
}

// Rebuilds the screen on each opening. The combo's signals are blocked while its entries are
// replaced, and the cycle list is read afresh, so a new cycle appears the next time the form is
// shown.
void Tf_candidatos::FormShow()
{
    {
        const QSignalBlocker b(ComboBox1);
        ComboBox1->clear();
    }
    limpiar();
    recargarGrid();
    const QSignalBlocker b(ComboBox1);
    ComboBox1->addItems(core::cycleList(dm->q4, false));
    // Filling an empty combo selects its first entry; -1 takes that back. The caption is written
    // afterwards because changing the index also changes the edit text.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(kSearchCaption);
}

// Fills the grid for one cycle. Without withEnrolmentId column 0 stays blank, so clicking a row
// leaves Label10 empty and btnBajasClick refuses to remove it.
void Tf_candidatos::list(const QString& cycle, bool withEnrolmentId)
{
    db::Query& q = dm->q1;
    q.sql(kRecordCaption.arg(kGroupCaption));
    q.param(":ciclo", cycle);
    q.open();
    ui::Grid::Batch batch(*gridBusqueda);
    // At least one row stays below the header: no candidates and one candidate both give 2 rows,
    // three give 4. Row 1 is blanked next, so an empty result does not show an earlier candidate.
    gridBusqueda->setRows(std::max(2, q.rowCount() + 1));
    for (int c = 0; c < 3; ++c) gridBusqueda->setCell(c, 1, QString());
    for (int r = 1; !q.eof(); q.next(), ++r) {
        gridBusqueda->setCell(0, r, withEnrolmentId ? q.field("matricula").str() : QString());
        gridBusqueda->setCell(1, r, q.field("nombre").str());
        gridBusqueda->setCell(2, r, q.field("salon").str());
    }
    q.close();
}

// The one listing that carries matriculas, and so the one from which a candidate can be removed.
void Tf_candidatos::recargarGrid() { list(sesion.ciclo_escolar, true); }

void Tf_candidatos::ComboBox1Change()
{
    list(ComboBox1->currentText(), false);
    // Two rows can mean one candidate or none, so the name cell decides.
    if (gridBusqueda->rows() == 2 && gridBusqueda->cell(1, 1).isEmpty()) {
        ui::error(QStringLiteral("No existen registros !"), kCandidatesCaption);
        limpiar();
    }
}

void Tf_candidatos::gridBusquedaClick(int, int row) { Label10->setText(gridBusqueda->cell(0, row)); }

// modulo opens the callback for the time the dialog is up. It is cleared on both ways out, also
// when showModal throws, or a later search from elsewhere would fill this form.
void Tf_candidatos::bbuscarClick()
{
    modulo = QStringLiteral("candidatos");
    try {
        ui::showModal(*f_busqueda_alumnos);
    } catch (...) {
        modulo.clear();
        throw;
    }
    modulo.clear();
}

// Turns the matricula in Edit2 into the ids and captions needed to register. The inner joins give
// no row when group, grade or level is missing, and group_ then stays 0, which btnAltasClick takes
// as no student.
void Tf_candidatos::Edit3Change()
{
    db::Query& q = dm->q1;
    q.sql(QStringLiteral(
        "SELECT a.matricula, a.id_nivel, gr.idgrupos, gd.idgrados, gd.descripcion AS grado, gr.grupo, "
        "nv.descripcion AS nivel FROM alumnos a JOIN grupos gr ON gr.idgrupos = a.id_grupo "
        "JOIN grados gd ON gd.idgrados = gr.clave_grado JOIN niveles nv ON nv.idniveles = gd.clave_nivel "
        "WHERE a.matricula = :m"));
    q.param(":m", Edit2->text());
    q.open();
    const bool any = !q.eof();
    if (any) {
        Label3->setText(q.field("grado").str() + QLatin1Char(' ') + q.field("grupo").str());
        Label5->setText(q.field("nivel").str());
        Label7->setText(q.field("matricula").str());
        Label9->setText(sesion.ciclo_escolar);
        grado = int(q.field("idgrados").integer());
        nivel = int(q.field("id_nivel").integer());
        group_ = int(q.field("idgrupos").integer());
    } else {
        // A pick whose group, grade or level is gone leaves nothing to register.
        for (QLabel* l : {Label3, Label5, Label7, Label9}) l->clear();
        grado = nivel = group_ = 0;
    }
    q.close();
}

// Leaves the grid alone but drops the picked student and the clicked row, so after any message
// that ends here both have to be chosen again.
void Tf_candidatos::limpiar()
{
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) e->clear();
    for (QLabel* l : {Label3, Label5, Label7, Label9, Label10}) l->clear();
    grado = nivel = group_ = 0;
    const QSignalBlocker b(ComboBox1);
    ComboBox1->setEditText(kSearchCaption);
}

void Tf_candidatos::btnAltasClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    // The name alone is not enough: it is filled before the look-up runs, so a student whose group
    // is gone has a name but group_ 0.
    if (Edit1->text().trimmed().isEmpty() || group_ == 0 || Label9->text().isEmpty()) {
        ui::error(QStringLiteral("Buscar alumno !"), kCandidatesCaption);
        return;
    }
    // Filled by position, and grade, group and level are all plain ints here, so a swapped pair
    // could go unnoticed.
    const bank::Candidate c{Edit1->text(), grado, group_, nivel, Label9->text(), Edit2->text().toLongLong()};
    if (bank::addCandidate(dm->q1, c, sesion.ciclo_escolar) == bank::CandidateAdd::Exists) {
        ui::error(kCandidateExists, kCandidatesCaption);
        limpiar();
        return;
    }
    ui::info(QStringLiteral("Candidato guardado !"), kCandidatesCaption);
    limpiar();
    recargarGrid();
}

void Tf_candidatos::btnBajasClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    // Empty when no row was clicked, and also when the clicked row came from a cycle search, which
    // lists no matriculas.
    if (Label10->text().isEmpty()) {
        ui::error(QStringLiteral("Seleccione un candidato"), kCandidatesCaption);
        limpiar();
        return;
    }
    if (!ui::ask(QStringLiteral("¿Desea eliminar el candidato?"), kCandidatesCaption)) return;
    // Refused when the candidate already has votes; a false result is told to the user in that
    // sense and the list is not reloaded.
    if (!bank::removeCandidate(dm->q1, Label10->text().toLongLong())) {
        ui::error(QStringLiteral("Tiene voto registrados,no se puede eliminar"), kCandidatesCaption);
        limpiar();
        return;
    }
    ui::info(QStringLiteral("Candidato eliminado !"), kCandidatesCaption);
    limpiar();
    recargarGrid();
}

Tf_cantidad_votos::Tf_cantidad_votos(QWidget* parent)
    : AmountDialog(QStringLiteral("f_cantidad_votos"), QString(), false, parent)
{
    ui::fitNumber(tCantidad, QStringLiteral("votos"), QStringLiteral("cantidad"));
    // Returns whether the text was accepted. Empty and invalid text each get their own message and
    // leave the vote grid untouched. The target cell is read from f_votos at commit time, so
    // gridBusquedaDblClick must have set fila and columna by then.
    commit = [](const QString& text) {
        if (text.isEmpty()) {
            ui::error(QStringLiteral("Capture cantidad !"), QString());
            return false;
        }
        const std::optional<platform::Money> m = bank::capturedAmount(text);
        if (!m) {
            ui::error(ui::kBadAmount);
            return false;
        }
        // Stores the parsed amount in its plain form, not the text as typed, since this cell is
        // what btnAltasClick later compares and saves.
        f_votos->gridBusqueda->setCell(f_votos->columna, f_votos->fila, m->plain());
        return true;
    };
}

void Tf_cantidad_votos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

void Tf_cantidad_votos::FormShow()
{
    // Starts from the quantity the cell already holds, so an earlier capture can be corrected and
    // not just replaced.
    tCantidad->setText(f_votos->celda);
    tCantidad->setFocus();
}

Tf_votos::Tf_votos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_votos"));
    setWindowTitle(kVotesTitle);
    setModal(true);
    resize(560, 480);
    auto* v = new QVBoxLayout(this);
    v->addWidget(bank::campus::band(this, QStringLiteral("   Captura de votos")));
    // Seven columns in the order of the Col enum. The first four have width 0 and carry matricula,
    // group, grade and level ids for btnAltasClick, so no second query is needed when saving.
    gridBusqueda =
        bank::campus::gridWidget(this, "gridBusqueda",
                                 {QString(), QString(), QString(), QString(), QStringLiteral("Nombre del candidato"),
                                  QStringLiteral("Grupo"), QStringLiteral("Cantidad")},
                                 {0, 0, 0, 0, 230, 140, 100});
    gridBusqueda->setColAlign(kQuantityColumn, Qt::AlignRight | Qt::AlignVCenter);
    v->addWidget(gridBusqueda, 1);
    auto* b = new QHBoxLayout;
    b->addStretch();
    btnAltas = button(this, "btnAltas", QStringLiteral("Altas"));
    btnLimpiar = button(this, "btnLimpiar", QStringLiteral("Limpiar"));
    btnSalir = button(this, "btnSalir", QStringLiteral("Salir"));
    for (QPushButton* x : {btnAltas, btnLimpiar, btnSalir}) b->addWidget(x);
    v->addLayout(b);
    ui::connect(gridBusqueda, &ui::Grid::rowChosen, this, &Tf_votos::gridBusquedaDblClick);
    ui::connect(btnAltas, &QPushButton::clicked, this, &Tf_votos::btnAltasClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tf_votos::limpiar);
    ui::connect(btnSalir, &QPushButton::clicked, this, &Tf_votos::btnSalirClick);
}

void Tf_votos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) FormShow();
    });
}

// Reads the current cycle's candidates and sets every quantity to 0.00, so amounts typed but not
// saved are lost when the form is opened again.
void Tf_votos::FormShow()
{
    db::Query& q = dm->q1;
    q.sql(kRecordCaption.arg(kGroupCaption));
    q.param(":ciclo", sesion.ciclo_escolar);
    q.open();
    ui::Grid::Batch batch(*gridBusqueda);
    gridBusqueda->setRows(std::max(2, q.rowCount() + 1));
    // With no candidates row 1 remains as a blank line. Its empty matricula is what makes limpiar
    // and btnAltasClick pass over it.
    for (int c = 0; c < gridBusqueda->cols(); ++c) gridBusqueda->setCell(c, 1, QString());
    for (int r = 1; !q.eof(); q.next(), ++r) {
        // The position in this list is the column number, so it has to keep the order of Col:
        // matricula at 0, quantity at 6.
        const QStringList gridCells{
            q.field("matricula").str(), q.field("grupo").str(), q.field("grado").str(), q.field("nivel").str(),
            q.field("nombre").str(),    q.field("salon").str(), kZeroCandidates};
        for (int c = 0; c < int(gridCells.size()); ++c) gridBusqueda->setCell(c, r, gridCells[c]);
    }
    q.close();
}

// Any column of the row opens the dialog, but the quantity is what gets edited. The three fields
// are set before showModal because the dialog's FormShow reads celda at once.
void Tf_votos::gridBusquedaDblClick(int, int row)
{
    columna = kQuantityColumn;
    fila = row;
    celda = gridBusqueda->cell(kQuantityColumn, row);
    ui::showModal(*f_cantidad_votos);
}

void Tf_votos::limpiar()
{
    for (int r = 1; r < gridBusqueda->rows(); ++r)
        if (!gridBusqueda->cell(kEnrolmentColumn, r).isEmpty())
            gridBusqueda->setCell(kQuantityColumn, r, kZeroCandidates);
}

void Tf_votos::btnAltasClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    std::vector<bank::VoteCount> votes;
    for (int r = 1; r < gridBusqueda->rows(); ++r) {
        const QString m = gridBusqueda->cell(kEnrolmentColumn, r), quantity = gridBusqueda->cell(kQuantityColumn, r);
        if (m.isEmpty() || quantity == kZeroCandidates) continue;
        votes.push_back({gridBusqueda->cell(kNameColumn, r), m.toLongLong(),
                         gridBusqueda->cell(kGroupColumn, r).toLongLong(),
                         gridBusqueda->cell(kGradeColumn, r).toLongLong(),
                         gridBusqueda->cell(kLevelColumn, r).toLongLong(), quantity});
    }
    const core::AuditLog log = [](const QString& m, const QString& d, const QString& k) { dm->log(m, d, k); };
    // The token is tied to the content of the votes, so pressing Altas again with the same
    // quantities after a failed save repeats the same request and does not make a new one.
    const QString& token = saveToken_.forContent(bank::votesContent(votes));
    // On failure the grid and the token both stay, ready for another try. settle runs only once
    // the save is confirmed, so the next capture starts with its own token.
    if (!bank::campus::storedOrTold(bank::saveVotes(dm->q1, votes, sesion.ciclo_escolar, log, token), kVotesTitle))
        return;
    saveToken_.settle();
    limpiar();
    ui::info(QStringLiteral("Votos guardados correctamente !"), kVotesTitle);
}
