/*
 * Loads a fixed-width bank statement into a grid, finds the school from the account in the file
 * and saves the lines not yet stored. The base class hands the file to readStatement, which calls
 * ClasificaDatos, SeleccionaEsuela and ActualizaStatus in that order. Each step signals failure
 * through shared state: lines_ left empty or school_ left unset ends the sequence. Unlike a
 * statement with repairable rows, a file with an unreadable line or a foreign account is refused
 * whole by rejectFile.
 */
#include "bank/ImportSantander.h"
#include "core/conexiones.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include <QFile>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormImportSantander* FormImportSantander = nullptr;

TFormImportSantander::TFormImportSantander(QWidget* parent)
    : bank::ImportScreen(parent, QStringLiteral("ImportSantander"))
{
    setObjectName(QStringLiteral("FormImportSantander"));
    setWindowTitle(QStringLiteral("Importa Santander"));
    auto* v = new QVBoxLayout(this);
    auto* titleText = new QLabel(QStringLiteral("Importar Santander"), this);
    QFont f = titleText->font();
    f.setPointSize(14);
    f.setBold(true);
    titleText->setFont(f);
    v->addWidget(titleText);

    auto* top = new QHBoxLayout;
    Button1 = button("Button1", QStringLiteral("Importar"));
    Panel2 = new QLabel(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    // A long path takes the free width instead of pushing the school box over its neighbours.
    Panel2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    Panel2->setMinimumWidth(120);
    // No slot is connected to this box: the school follows from the account in the file, and
    // SeleccionaEsuela just displays it here.
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(240);
    lblHomoclave = new QLabel(this);
    lblHomoclave->setObjectName(QStringLiteral("lblHomoclave"));
    CheckBox1 = new QCheckBox(QStringLiteral("Aplicar saldos en Nubra"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    apply_ = CheckBox1;
    top->addWidget(Button1);
    top->addWidget(Panel2, 1);
    top->addWidget(new QLabel(QStringLiteral("Escuela"), this));
    top->addWidget(ComboBox1);
    top->addWidget(new QLabel(QStringLiteral("Homoclave"), this));
    top->addWidget(lblHomoclave);
    top->addWidget(CheckBox1);
    v->addLayout(top);

    AdvStringGrid1 = createGrid("AdvStringGrid1");
    v->addWidget(AdvStringGrid1, 1);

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

    ui::connect(Button1, &QPushButton::clicked, this, &TFormImportSantander::Button1Click);
    ui::connect(bguardar, &QPushButton::clicked, this, &TFormImportSantander::bguardarClick);
    ui::connect(bnuevo, &QPushButton::clicked, this, &TFormImportSantander::bnuevoClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &TFormImportSantander::bsalirClick);
}

void TFormImportSantander::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Restoring a minimised window also sends a show event, a spontaneous one; resetting on it
        // would throw away the loaded statement.
        if (!e->spontaneous()) {
            setWindowState(windowState() | Qt::WindowMaximized);
            FormShow();
        }
    });
}

void TFormImportSantander::FormShow()
{
    bnuevoClick();
    const QSignalBlocker b(ComboBox1);
    ComboBox1->clear();
    for (const bank::SchoolStatement& e : bank::bankSchools(dm->CONEXION_KVR, QStringLiteral("SANTANDER")))
        ComboBox1->addItem(e.nombre);
    // A mere display default: index 1 of several, 0 for a single school, -1 for none. school_
    // remains unset.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 1 ? 1 : ComboBox1->count() - 1);
}

void TFormImportSantander::bnuevoClick()
{
    clearGrid();
    lines_.clear();
    setSchool(std::nullopt);
    bguardar->setEnabled(false);
}

// The reset comes before the dialog, so cancelling the choice of a file also clears the statement
// shown before.
void TFormImportSantander::Button1Click()
{
    bnuevoClick();
    const QString path = ui::openFile(this, QStringLiteral("Archivos de Texto (*.txt)"));
    if (path.isEmpty()) {
        ui::notice(QStringLiteral("Cancelado"));
        return;
    }
    importFile(path);
}

void TFormImportSantander::startOver() { bnuevoClick(); }

void TFormImportSantander::readStatement(QFile& f, const QString& path)
{
    Panel2->setText(path);
    ClasificaDatos(f);
    // Empty lines_ means that the file was refused or held no movements, and the user has been
    // told. It also protects SeleccionaEsuela, which reads the first line.
    if (lines_.empty()) return;
    SeleccionaEsuela();
    if (school_) ActualizaStatus();
}

// Drops lines, grid and school together before the message appears, so that no part of a refused
// file is left to be saved.
void TFormImportSantander::rejectFile(const bank::LineError& e)
{
    clearGrid();
    lines_.clear();
    setSchool(std::nullopt);
    ui::error(bank::errorMessage(e), QStringLiteral("Aviso"));
}

// Takes over the lines only when the whole file was read without error. They go into lines_ and
// then into grid rows from 1 on, below the heading row.
void TFormImportSantander::ClasificaDatos(QIODevice& dataFile)
{
    bank::FixedWidthStatementResult r = bank::readFixedWidthStatement(dataFile, text::codePageSetting());
    if (r.error) {
        rejectFile(*r.error);
        return;
    }
    if (r.lines.empty()) {
        ui::notice(bank::kNoMovements);
        return;
    }
    lines_ = std::move(r.lines);
    AdvStringGrid1->setRows(int(lines_.size()) + 1);
    for (size_t i = 0; i < lines_.size(); ++i) showLine(int(i) + 1, lines_[i]);
    AdvStringGrid1->resizeColumnsToContents();
}

void TFormImportSantander::SeleccionaEsuela()
{
    // The first line's account picks the school, and with it the company whose accounts the
    // remaining lines are tested against.
    const auto e = bank::schoolOfAccount(dm->CONEXION_KVR, lines_.front().cuenta);
    if (!e) {
        ui::error(QStringLiteral("No existe el num. de cuenta en algun colegio"), QStringLiteral("Aviso"));
        return;
    }
    // Every line must belong to a school of that company, or it would be
    // stored where no reconciliation ever lists it.
    const QStringList accounts = bank::companyAccounts(dm->CONEXION_KVR, e->companyDatabase);
    for (const bank::StatementLine& l : lines_) {
        if (!accounts.contains(l.cuenta)) {
            // The message and line number are made before rejectFile empties lines_, to which l
            // refers; l must not be used after this call.
            rejectFile({l.fileLine, QStringLiteral("la cuenta %1 no es de ninguna escuela de la empresa %2")
                                        .arg(l.cuenta, e->companyDatabase)});
            return;
        }
    }
    {
        const QSignalBlocker b(ComboBox1);
        const int i = ComboBox1->findText(e->nombre);
        // The box lists the schools found for this bank by FormShow; one found by account may be
        // missing there and is added, so that the second findText succeeds.
        if (i < 0) ComboBox1->addItem(e->nombre);
        ComboBox1->setCurrentIndex(ComboBox1->findText(e->nombre));
    }
    setSchool(e);
}

// Grid row numbers of the lines, one to one: three lines give {1, 2, 3}. No line is skipped, as a
// file with an error never gets into lines_.
std::vector<int> TFormImportSantander::shownRows() const
{
    std::vector<int> out(lines_.size());
    for (size_t i = 0; i < out.size(); ++i) out[i] = int(i) + 1;
    return out;
}

void TFormImportSantander::ActualizaStatus()
{
    if (!school_) return;
    // The save is offered when at least one line is not stored yet.
    bguardar->setEnabled(markSaved(bank::linesOf(lines_), shownRows()) > 0);
}

void TFormImportSantander::bguardarClick()
{
    if (!school_ || lines_.empty()) return;
    saveNew(bank::linesOf(lines_), shownRows());
}

void TFormImportSantander::bsalirClick() { close(); }
