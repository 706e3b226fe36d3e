/*
 * Gives statement import dialogs their common steps: a chosen file is opened and handed to the
 * derived screen, its lines go into a grid, the database tells which are already stored, and the
 * rest are saved. The grid's last column carries state between steps: markSaved writes "SI" or
 * "NO" there and saveNew reads it back to choose lines. createGrid must run before any step that
 * touches the grid, and the derived screen must set apply_ and save_ before saveNew uses them.
 */
#include "bank/import_screen.h"
#include "bank/grid_looks.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "platform/ui/messages.h"

namespace bank {

namespace {
const QColor kSavedColour(0, 128, 128);
}

ImportScreen::ImportScreen(QWidget* parent, const QString& connectionName)
    : QDialog(parent), connection_(connectionName, db::OnLostConnection::Report)
{
    setModal(true);
}

ui::Grid* ImportScreen::createGrid(const char* name)
{
    auto* g = new ui::Grid(this);
    g->setObjectName(QString::fromLatin1(name));
    // One more than kActiveColumn (12). The headers follow the order of Col, so a new column
    // changes the enum, this count and the list together.
    g->setCols(13);
    g->setHeaders({QStringLiteral("No."), QStringLiteral("Cuenta"), QStringLiteral("Fecha"), QStringLiteral("Hora"),
                   QStringLiteral("Sucursal"), QStringLiteral("Codigo Operación"), QStringLiteral("Descripción"),
                   QStringLiteral("Cargo"), QStringLiteral("Abono"), QStringLiteral("Saldo"),
                   QStringLiteral("Referencia"), QStringLiteral("Concepto"), QStringLiteral("Activo")});
    grid_ = g;
    return g;
}

QPushButton* ImportScreen::button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default otherwise, and Enter in another field could press one.
    b->setAutoDefault(false);
    return b;
}

void ImportScreen::importFile(const QString& path)
{
    // Resets before opening, so a file that cannot be read leaves an empty screen and not the
    // previous file's lines.
    startOver();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::error(QStringLiteral("No se pudo leer el archivo ") + path, QStringLiteral("Aviso"));
        return;
    }
    readStatement(f, path);
}

void ImportScreen::setSchool(const std::optional<SchoolStatement>& e)
{
    school_ = e;
    // Closed first in both cases: without a school the connection stays closed and cannot reach
    // the previous company.
    connection_.close();
    if (e) pointAtCompany(connection_, dm->parameters(QString()), e->companyDatabase);
}

void ImportScreen::showLine(int row, const StatementLine& l)
{
    grid_->setCell(kNoColumn, row, QString::number(row));
    grid_->setCell(kAccountColumn, row, l.cuenta);
    grid_->setCell(kDateColumn, row, l.fecha.toString(QStringLiteral("yyyy/MM/dd")));
    grid_->setCell(kTimeColumn, row, l.hora);
    grid_->setCell(kBranchColumn, row, l.sucursal);
    grid_->setCell(kCodeColumn, row, l.codigo);
    grid_->setCell(kDescriptionColumn, row, l.descripcion);
    grid_->setCell(kChargeColumn, row, l.cargo.format());
    grid_->setCell(kCreditColumn, row, l.abono.format());
    grid_->setCell(kBalanceColumn, row, l.saldo.format());
    grid_->setCell(kReferenceColumn, row, l.referencia);
    grid_->setCell(kConceptColumn, row, l.concepto);
    // Provisional until markSaved asks the database; saveNew would take a line still in this state
    // as new.
    grid_->setCell(kActiveColumn, row, QStringLiteral("NO"));
    for (int c : {kChargeColumn, kCreditColumn, kBalanceColumn, kReferenceColumn}) alignRight(grid_, c, row);
}

int ImportScreen::markSaved(const LineSource& lines, const std::vector<int>& gridRows)
{
    // saved[i], line i and gridRows[i] belong together, so gridRows needs an entry for each line.
    // With rows {1, 2, 3} and saved {true, false, true}, row 2 alone gets "NO" and the result is
    // 1.
    const std::vector<bool> saved = savedLines(connection_, lines);
    int freshCount = 0;
    for (size_t i = 0; i < lines.count; ++i) {
        grid_->setCell(kActiveColumn, gridRows[i], saved[i] ? QStringLiteral("SI") : QStringLiteral("NO"));
        rowBackground(grid_, gridRows[i], saved[i] ? kSavedColour : QColor());
        if (!saved[i]) ++freshCount;
    }
    return freshCount;
}

bool ImportScreen::saveNew(const LineSource& lines, const std::vector<int>& gridRows)
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return false;
    // Holds positions in `lines`, not grid rows: with "SI", "NO", "NO" it becomes {1, 2}.
    std::vector<size_t> fresh;
    for (size_t i = 0; i < lines.count; ++i)
        if (grid_->cell(kActiveColumn, gridRows[i]) == QLatin1String("NO")) fresh.push_back(i);
    if (fresh.empty()) return false;
    const LineSource freshLines = linesAt(lines, std::move(fresh));
    const SaveResult r = saveLines(connection_, freshLines, apply_->isChecked(), token_);
    using E = SaveResult::State;
    if (r.state == E::NotSaved || r.state == E::Unknown) {
        // "Guardar" stays: the same lines and token try again.
        ui::error(r.state == E::NotSaved ? kLinesNotSaved : kLinesUnknown, QStringLiteral("Aviso"));
        return false;
    }
    // Whatever is saved next is another save.
    if (r.state != E::Duplicate) token_ = db::newSaveToken();
    save_->setEnabled(false);
    // Asks the database again over all the lines, so the grid also shows those another save
    // stored.
    markSaved(lines, gridRows);
    switch (r.state) {
    case E::Duplicate: ui::error(kSavedByAnother, QStringLiteral("Aviso")); return false;
    case E::AlreadySavedReceipt: ui::info(kLinesAlreadySaved, QStringLiteral("Aviso")); return false;
    case E::Saved:
        if (r.afterLoss) ui::info(kLinesSavedAfterLoss, QStringLiteral("Aviso"));
        return true;
    case E::NotSaved:
    case E::Unknown: break;
    }
    return false;
}

// A save that failed keeps its token for a retry; renewing it here stops the next file from going
// out under it.
void ImportScreen::clearGrid()
{
    grid_->clearRows();
    grid_->setRows(2);
    token_ = db::newSaveToken(); // a new file is a new save
}

void ImportScreen::done(int r)
{
    ui::guarded([&] {
        // accept() and reject() both end in done(), so either way of leaving closes the
        // connection. If close() throws, QDialog::done is not reached.
        connection_.close();
        QDialog::done(r);
    });
}

} // namespace bank
