/*
 * Brings a delimited bank statement into a grid, lets the user repair rows that do not read, and
 * saves the lines not yet stored. The base class hands the opened file to readStatement, which
 * fills rows_, shows them, looks for the school and ends in ActualizaStatus. ActualizaStatus tests
 * the rows and lists the sound ones in lineRows_, from which soundLines builds what is marked and
 * saved. rows_ holds the data and the grid displays it: grid row n is rows_[n - 1]. After a change
 * of school or of a row, ActualizaStatus must run again, because it decides whether the save
 * button is on.
 */
#include "bank/ImportBancomer.h"
#include "bank/grid_looks.h"
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TfImportBancomer* fImportBancomer = nullptr;

namespace {

const QColor kError(Qt::red);
// The order matters: the position in this list plus one is the month number given to the reader,
// so "03 - Marzo" at index 2 becomes 3.
const QStringList kMonths = {
    QStringLiteral("01 - Enero"),   QStringLiteral("02 - Febrero"),   QStringLiteral("03 - Marzo"),
    QStringLiteral("04 - Abril"),   QStringLiteral("05 - Mayo"),      QStringLiteral("06 - Junio"),
    QStringLiteral("07 - Julio"),   QStringLiteral("08 - Agosto"),    QStringLiteral("09 - Septiembre"),
    QStringLiteral("10 - Octubre"), QStringLiteral("11 - Noviembre"), QStringLiteral("12 - Diciembre")};

// An amount as the grid shows it: formatted, or its text when it is no amount.
QString visibleAmount(const std::optional<platform::Money>& value, const QString& text)
{
    return value ? value->format() : text;
}

} // namespace

TfImportBancomer::TfImportBancomer(QWidget* parent) : bank::ImportScreen(parent, QStringLiteral("ImportBancomer"))
{
    setObjectName(QStringLiteral("fImportBancomer"));
    setWindowTitle(QStringLiteral("Importar Bancomer"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(240);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Ecta = ui::lineEdit(this, "Ecta", true);
    AdvProgress1 = new QProgressBar(this);
    AdvProgress1->setObjectName(QStringLiteral("AdvProgress1"));
    EError = ui::lineEdit(this, "EError", true);
    CheckBox1 = new QCheckBox(QStringLiteral("Aplicar saldos en Nubra"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // apply_ and, further down, save_ belong to the base class; they give it this screen's check
    // box and save button, so both are set here in the constructor.
    apply_ = CheckBox1;
    RadioGroup1 = new QGroupBox(QStringLiteral("Formato del Archivo"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    rbNuevo = new QRadioButton(QStringLiteral("nuevo"), RadioGroup1);
    rbNuevo->setObjectName(QStringLiteral("rbNuevo"));
    rbViejo = new QRadioButton(QStringLiteral("Viejo"), RadioGroup1);
    rbViejo->setObjectName(QStringLiteral("rbViejo"));
    auto* rg = new QHBoxLayout(RadioGroup1);
    rg->addWidget(rbNuevo);
    rg->addWidget(rbViejo);
    rbNuevo->setChecked(true);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(kMonths);
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    Button1 = button("Button1", QStringLiteral("Importar"));
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);

    g->addWidget(new QLabel(QStringLiteral("Escuela"), this), 0, 0);
    g->addWidget(ComboBox1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Homoclave"), this), 0, 2);
    g->addWidget(Label3, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Cuenta"), this), 0, 4);
    g->addWidget(Ecta, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("Progreso"), this), 1, 0);
    g->addWidget(AdvProgress1, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Errores"), this), 1, 2);
    g->addWidget(EError, 1, 3);
    g->addWidget(CheckBox1, 1, 4, 1, 2);
    g->addWidget(RadioGroup1, 2, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Mes"), this), 2, 2);
    g->addWidget(ComboBox2, 2, 3);
    g->addWidget(new QLabel(QStringLiteral("Año"), this), 2, 4);
    g->addWidget(ComboBox3, 2, 5);
    g->addWidget(Button1, 3, 0);
    g->addWidget(Panel2, 3, 1, 1, 5);
    v->addLayout(g);

    stg1 = createGrid("stg1");
    v->addWidget(stg1, 1);

    CurvyPanel1 = new QFrame(this);
    CurvyPanel1->setObjectName(QStringLiteral("CurvyPanel1"));
    CurvyPanel1->setFrameShape(QFrame::StyledPanel);
    auto* cp = new QGridLayout(CurvyPanel1);
    Edit3 = ui::lineEdit(CurvyPanel1, "Edit3", true);
    Edit4 = ui::lineEdit(CurvyPanel1, "Edit4", true);
    Edit7 = ui::lineEdit(CurvyPanel1, "Edit7", true);
    Edit8 = ui::lineEdit(CurvyPanel1, "Edit8", true);
    Edit5 = ui::lineEdit(CurvyPanel1, "Edit5", false);
    Edit6 = ui::lineEdit(CurvyPanel1, "Edit6", false);
    Edit9 = ui::lineEdit(CurvyPanel1, "Edit9", false);
    Edit10 = ui::lineEdit(CurvyPanel1, "Edit10", false);
    ui::fitColumn(Edit5, QStringLiteral("ban_movbancos_imp"), QStringLiteral("descripcion"));
    // "-", twelve digits, "." and two decimals, as the statement's amounts are read.
    for (const auto& [e, column] : {std::pair{Edit6, "cargo"}, std::pair{Edit9, "abono"}, std::pair{Edit10, "saldo"}}) {
        e->setMaxLength(16);
        ui::fitNumber(e, QStringLiteral("ban_movbancos_imp"), QLatin1String(column), ui::Decimals::Signed);
    }
    // A hidden label used as storage: stg1DblClickCell writes the number of the grid row under
    // correction here and Button2Click reads it back.
    Label17 = new QLabel(CurvyPanel1);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->hide();
    Button2 = new QPushButton(QStringLiteral("Aceptar"), CurvyPanel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("Cancelar"), CurvyPanel1);
    Button3->setObjectName(QStringLiteral("Button3"));
    cp->addWidget(new QLabel(QStringLiteral("Actual"), CurvyPanel1), 0, 1);
    cp->addWidget(new QLabel(QStringLiteral("Cambiar a"), CurvyPanel1), 0, 2);
    const QStringList campos = {QStringLiteral("Descripción"), QStringLiteral("Cargo"), QStringLiteral("Abono"),
                                QStringLiteral("Saldo")};
    // The three lists run in parallel, so position i must mean the same field in each: i = 1 is
    // the charge, with Edit4 as the current value and Edit6 as the new one. It lands in layout row
    // 2, as row 0 holds the headings.
    const QList<QLineEdit*> currentEdits = {Edit3, Edit4, Edit7, Edit8};
    const QList<QLineEdit*> newEdits = {Edit5, Edit6, Edit9, Edit10};
    for (int i = 0; i < 4; ++i) {
        cp->addWidget(new QLabel(campos[i], CurvyPanel1), i + 1, 0);
        cp->addWidget(currentEdits[i], i + 1, 1);
        cp->addWidget(newEdits[i], i + 1, 2);
    }
    cp->addWidget(Button2, 5, 1);
    cp->addWidget(Button3, 5, 2);
    CurvyPanel1->hide();
    v->addWidget(CurvyPanel1);

    auto* bottom = new QHBoxLayout;
    bguardar = button("bguardar", QStringLiteral("Guardar"));
    bnuevo = button("bnuevo", QStringLiteral("Nuevo"));
    bsalir = button("bsalir", QStringLiteral("Salir"));
    save_ = bguardar;
    bguardar->setEnabled(false);
    bottom->addStretch();
    bottom->addWidget(bguardar);
    bottom->addWidget(bnuevo);
    bottom->addWidget(bsalir);
    v->addLayout(bottom);

    // clicked is emitted for the user's clicks but not for setChecked, so the default choice made
    // above runs no slot; the call at the end of the constructor makes up for that.
    ui::connect(rbNuevo, &QRadioButton::clicked, this, &TfImportBancomer::RadioGroup1Click);
    ui::connect(rbViejo, &QRadioButton::clicked, this, &TfImportBancomer::RadioGroup1Click);
    // activated fires when the user picks an entry, even the one already shown, so the school
    // preselected by FormShow can be confirmed by picking it. Changes of the index made by code do
    // not emit it.
    ui::connect(ComboBox1, &QComboBox::activated, this, &TfImportBancomer::ComboBox1Change);
    ui::connect(Button1, &QPushButton::clicked, this, &TfImportBancomer::Button1Click);
    ui::connect(stg1, &ui::Grid::rowChosen, this, &TfImportBancomer::stg1DblClickCell);
    ui::connect(Button2, &QPushButton::clicked, this, &TfImportBancomer::Button2Click);
    ui::connect(Button3, &QPushButton::clicked, this, &TfImportBancomer::Button3Click);
    ui::connect(bguardar, &QPushButton::clicked, this, &TfImportBancomer::bguardarClick);
    ui::connect(bnuevo, &QPushButton::clicked, this, &TfImportBancomer::bnuevoClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &TfImportBancomer::bsalirClick);
    // Brings the month and year boxes in line with the format checked above.
    RadioGroup1Click();
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Without the test such an event would run FormShow and wipe a statement still being
// worked on.
void TfImportBancomer::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        if (!e->spontaneous()) {
            setWindowState(windowState() | Qt::WindowMaximized);
            FormShow();
        }
    });
}

// Runs at each show made by the program, so reopening the screen starts from an empty statement
// and a freshly read list of schools. The box is filled in the order of schools_, which
// ComboBox1Change relies on when it uses the box's index on that vector.
void TfImportBancomer::FormShow()
{
    bnuevoClick();
    schools_ = bank::bankSchools(dm->CONEXION_KVR, QStringLiteral("BANCOMER"));
    const QSignalBlocker b(ComboBox1);
    ComboBox1->clear();
    for (const bank::SchoolStatement& e : schools_) ComboBox1->addItem(e.nombre);
    // Shows the second school when there are several, the first when there is one (index 0) and
    // nothing when there is none (index -1). This is display alone: school_ stays unset until
    // takeSchool accepts a school.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 1 ? 1 : ComboBox1->count() - 1);
    const QDate today = QDate::currentDate();
    ComboBox2->setCurrentIndex(today.month() - 1);
    const QSignalBlocker b3(ComboBox3);
    ComboBox3->clear();
    // The years end with the current one, so the last entry is the right default: in 2020 the box
    // holds 2014 to 2020, seven entries, and index 6 is chosen.
    for (int y = 2014; y <= today.year(); ++y) ComboBox3->addItem(QString::number(y));
    ComboBox3->setCurrentIndex(ComboBox3->count() - 1);
}

// Month and year can be chosen for the old format alone. readStatement passes both values to the
// reader whichever format is set.
void TfImportBancomer::RadioGroup1Click()
{
    const bool old = rbViejo->isChecked();
    ComboBox2->setEnabled(old);
    ComboBox3->setEnabled(old);
}

bank::FormatoDelimitado TfImportBancomer::formato() const
{
    return rbViejo->isChecked() ? bank::FormatoDelimitado::Old : bank::FormatoDelimitado::New;
}

// Returns the screen to its state before an import; the Nuevo button, FormShow and startOver share
// it. lineRows_ must go together with rows_, since its numbers point into that vector. Button1 is
// turned on again here after readStatement has turned it off.
void TfImportBancomer::bnuevoClick()
{
    clearGrid();
    rows_.clear();
    lineRows_.clear();
    fileAccount_.clear();
    setSchool(std::nullopt);
    Button1->setEnabled(true);
    Label3->clear();
    Ecta->clear();
    AdvProgress1->setValue(0);
    EError->setText(QStringLiteral("0"));
    CurvyPanel1->hide();
    bguardar->setEnabled(false);
}

// An empty path means that the dialog was cancelled; a statement already on the screen is then
// left as it was.
void TfImportBancomer::Button1Click()
{
    const QString path = ui::openFile(this, QStringLiteral("Archivo de Texto (*.txt)"));
    if (path.isEmpty()) {
        ui::notice(QStringLiteral("Cancelado"));
        return;
    }
    importFile(path);
}

void TfImportBancomer::startOver() { bnuevoClick(); }

// Reads the file in the chosen format and takes over the rows only when the reader reports no
// error and at least one movement; otherwise it tells the user and leaves rows_ alone. The import
// button goes off first and stays off until bnuevoClick turns it on.
void TfImportBancomer::readStatement(QFile& f, const QString& path)
{
    Button1->setEnabled(false);
    Panel2->setText(path);
    bank::DelimitedStatementResult r = bank::readDelimitedStatement(
        f, text::codePageSetting(), formato(), ComboBox2->currentIndex() + 1, ComboBox3->currentText().toInt());
    if (r.error) {
        ui::error(bank::errorMessage(*r.error), QStringLiteral("Aviso"));
        return;
    }
    if (r.rows.empty()) {
        ui::notice(bank::kNoMovements);
        return;
    }
    // The rows must be in rows_ before the loop, because showRow reads them from there and not
    // from the result.
    rows_ = std::move(r.rows);
    fileAccount_ = r.cuenta;
    // One row more than the data, for the heading row 0: three movements need four grid rows, and
    // showRow gets 1 to 3.
    stg1->setRows(int(rows_.size()) + 1);
    for (size_t i = 0; i < rows_.size(); ++i) showRow(int(i) + 1);
    AdvProgress1->setValue(100);
    stg1->resizeColumnsToContents();
    // The school comes before the check, since ActualizaStatus stops early without one. If the
    // file name matches no school, the rows stay visible but untested until the user picks one.
    SeleccionaEsuela(path);
    ActualizaStatus();
}

// Writes one row of rows_ to the grid; row counts from 1. It serves both the first filling and the
// refresh after a correction. The time "00:00" and the branch "0" are constants, not values taken
// from the statement.
void TfImportBancomer::showRow(int row)
{
    const bank::DelimitedRow& f = rows_[size_t(row - 1)];
    stg1->setCell(kNoColumn, row, QString::number(row));
    // Ecta is still empty when a newly read file is shown; takeSchool fills this column once the
    // school is known.
    stg1->setCell(kAccountColumn, row, Ecta->text());
    stg1->setCell(kDateColumn, row, f.fecha());
    stg1->setCell(kTimeColumn, row, QStringLiteral("00:00"));
    stg1->setCell(kBranchColumn, row, QStringLiteral("0"));
    stg1->setCell(kCodeColumn, row, f.codigo());
    stg1->setCell(kDescriptionColumn, row, f.descripcion());
    stg1->setCell(kChargeColumn, row, visibleAmount(f.cargoValue(), f.cargo()));
    stg1->setCell(kCreditColumn, row, visibleAmount(f.creditValue(), f.abono()));
    stg1->setCell(kBalanceColumn, row, visibleAmount(f.balanceValue(), f.saldo()));
    stg1->setCell(kReferenceColumn, row, f.referencia());
    stg1->setCell(kConceptColumn, row, f.concepto());
    stg1->setCell(kActiveColumn, row, QStringLiteral("NO"));
    for (int c : {kChargeColumn, kCreditColumn, kBalanceColumn, kReferenceColumn}) bank::alignRight(stg1, c, row);
}

// Makes e the school of the statement, whether found by file name or picked by the user, and
// returns false when it is refused. A refusal also unsets the school chosen before, so that
// ActualizaStatus keeps the save off.
bool TfImportBancomer::takeSchool(const bank::SchoolStatement& e)
{
    {
        const QSignalBlocker b(ComboBox1);
        ComboBox1->setCurrentIndex(ComboBox1->findText(e.nombre));
    }
    // The account read from the file is compared for the old format alone, and just when rows are
    // loaded; in the new format the school is accepted without this comparison.
    if (formato() == bank::FormatoDelimitado::Old && !rows_.empty() && !bank::sameAccount(fileAccount_, e.cuenta)) {
        setSchool(std::nullopt);
        Ecta->clear();
        Label3->clear();
        ui::error(QStringLiteral("La cuenta del archivo (%1) no es la cuenta de %2 (%3); no se puede guardar.")
                      .arg(fileAccount_, e.nombre, e.cuenta),
                  QStringLiteral("Aviso"));
        return false;
    }
    setSchool(e);
    Ecta->setText(e.cuenta);
    Label3->setText(e.homoclave);
    // The grid was filled before the school was known, or under another school, so the account
    // column is written again for the loaded rows.
    for (int row = 1; row <= int(rows_.size()); ++row) stg1->setCell(kAccountColumn, row, e.cuenta);
    return true;
}

// Matches on the bare file name, so the folder plays no part: "/tmp/a.txt" is looked up as
// "a.txt". Without a match the user is asked to choose, and ComboBox1Change carries on from there.
void TfImportBancomer::SeleccionaEsuela(const QString& path)
{
    if (const auto e = bank::schoolOfFile(schools_, QFileInfo(path).fileName())) {
        takeSchool(*e);
        return;
    }
    ui::notice(QStringLiteral("Favor de Selececcionar la escuela"));
}

void TfImportBancomer::ComboBox1Change(int index)
{
    if (index < 0 || size_t(index) >= schools_.size()) return;
    takeSchool(schools_[size_t(index)]);
    // Runs after a refusal too: with no school set it resets the error count, turns the save off
    // and stops.
    ActualizaStatus();
}

// Tests the rows again from scratch, after a load, a change of school or a correction. Rows with
// an error are painted and given a message, and the others go into lineRows_ to be compared with
// what is stored.
void TfImportBancomer::ActualizaStatus()
{
    EError->setText(QStringLiteral("0"));
    // Turned off before the early return, so that a statement without a school cannot keep a save
    // button left on by an earlier check.
    bguardar->setEnabled(false);
    if (!school_) return;
    lineRows_.clear();
    int errorCount = 0;
    for (int row = 1; row <= int(rows_.size()); ++row) {
        const bank::DelimitedRow& f = rows_[size_t(row - 1)];
        if (const auto e = bank::rowError(f)) {
            ++errorCount;
            bank::rowBackground(stg1, row, kError);
            bank::rowNotice(stg1, row, bank::errorMessage(*e));
            continue;
        }
        // The empty text removes the message that an earlier check may have left on a row repaired
        // since.
        bank::rowNotice(stg1, row, QString());
        lineRows_.push_back(row);
    }
    // soundLines takes its size from lineRows_ at the moment of the call, so the list has to be
    // complete by now.
    const int freshCount = markSaved(soundLines(), lineRows_);
    EError->setText(QString::number(errorCount));
    // A single faulty row blocks the whole statement, and so does having nothing new. With 10
    // rows, one error keeps the button off; with no errors and 7 already stored, the 3 fresh ones
    // turn it on.
    bguardar->setEnabled(errorCount == 0 && freshCount > 0);
}

// Opens the correction panel with the current values beside the proposed ones. The heading row is
// ignored, and so is a row whose charge already reads as an amount.
void TfImportBancomer::stg1DblClickCell(int, int row)
{
    if (row < 1 || row > int(rows_.size())) return;
    const bank::DelimitedRow& f = rows_[size_t(row - 1)];
    if (f.cargoValue()) return;
    // row counts from 1, so rows_[row] is the following movement: for grid row 3 the row itself is
    // rows_[2] and the next is rows_[3]. The last row has none and passes null.
    const bank::DelimitedRow* next = size_t(row) < rows_.size() ? &rows_[size_t(row)] : nullptr;
    const auto p = bank::proposedCorrection(f, next);
    if (!p) {
        ui::error(QStringLiteral("El saldo del renglón siguiente no es un número; no se puede proponer la corrección."),
                  QStringLiteral("Aviso"));
        return;
    }
    Label17->setText(QString::number(row));
    Edit3->setText(f.descripcion());
    Edit4->setText(f.cargo());
    Edit7->setText(f.abono());
    Edit8->setText(f.saldo());
    Edit5->setText(p->descripcion);
    Edit6->setText(p->cargo);
    Edit9->setText(p->abono);
    Edit10->setText(p->saldo);
    CurvyPanel1->show();
}

// Stores the panel's texts in the row without judging them; the ActualizaStatus call at the end
// tests them again and may mark the row as faulty once more. A label that holds no number gives
// row 0, which the range test turns away.
void TfImportBancomer::Button2Click()
{
    CurvyPanel1->hide();
    const int row = Label17->text().toInt();
    if (row < 1 || row > int(rows_.size())) return;
    bank::DelimitedRow& f = rows_[size_t(row - 1)];
    f.setDescripcion(Edit5->text().trimmed());
    f.setCargo(Edit6->text().trimmed());
    f.setCredit(Edit9->text().trimmed());
    f.setBalance(Edit10->text().trimmed());
    showRow(row);
    if (school_) stg1->setCell(kAccountColumn, row, school_->cuenta);
    // Must come before ActualizaStatus, whose loop paints faulty rows but does not whiten sound
    // ones; otherwise a repaired row could stay red.
    bank::rowBackground(stg1, row, QColor(Qt::white));
    ActualizaStatus();
}

void TfImportBancomer::Button3Click() { CurvyPanel1->hide(); }

void TfImportBancomer::bguardarClick()
{
    // soundLines reads the account through school_, so a school must be set before it is used.
    if (!school_ || lineRows_.empty()) return;
    saveNew(soundLines(), lineRows_);
}

// Both functions look up rows_, lineRows_ and school_ when they are called, so the result must be
// used before any of these change. With lineRows_ = {1, 3}, i = 1 gives grid row 3 and so
// rows_[2]. The first yields the full line, the second just the account and the row's clave.
bank::LineSource TfImportBancomer::soundLines() const
{
    return {lineRows_.size(),
            [this](size_t i) { return bank::lineOfRow(rows_[size_t(lineRows_[i] - 1)], school_->cuenta); },
            [this](size_t i) { return std::pair(school_->cuenta, rows_[size_t(lineRows_[i] - 1)].clave); }};
}

void TfImportBancomer::bsalirClick() { close(); }
