#pragma once
// What both statement import screens share: the opening of the chosen file
// (each reads its own format), the 13-column grid, the school of
// the file and its company database reached by a connection of the screen's
// own (the shared company connection stays where the session put it), the
// duplicate test and the save.
#include "bank/statement_import.h"
#include "platform/db/connection.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <optional>

namespace bank {

class ImportScreen : public QDialog {
    Q_OBJECT
public:
    enum Col {
        kNoColumn = 0,
        kAccountColumn,
        kDateColumn,
        kTimeColumn,
        kBranchColumn,
        kCodeColumn,
        kDescriptionColumn,
        kChargeColumn,
        kCreditColumn,
        kBalanceColumn,
        kReferenceColumn,
        kConceptColumn,
        kActiveColumn
    };

    // The connection of this screen to the file's company database.
    db::Connection& companyConnection() { return connection_; }
    const std::optional<SchoolStatement>& escuela() const { return school_; }

public slots:
    // What "Importar" does once the file is chosen: the screen starts over,
    // then shows the file's lines; a file that cannot be opened is refused
    // with a message.
    void importFile(const QString& path);

protected:
    ImportScreen(QWidget* parent, const QString& connectionName);
    ui::Grid* createGrid(const char* name);
    QPushButton* button(const char* name, const QString& text);

    // The school the lines go to; points the own connection at its company
    // database. std::nullopt forgets it.
    void setSchool(const std::optional<SchoolStatement>& e);
    // One grid row per line (row r + 1 shows lineas[r]).
    void showLine(int row, const StatementLine& l);
    // Marks which of `lines` (shown at `gridRows`) are stored: "SI" and teal, or
    // "NO". Returns how many are new.
    int markSaved(const LineSource& lines, const std::vector<int>& gridRows);
    // The save of the rows still "NO": permission, one transaction under the
    // screen's token, the outcome told in Spanish. Returns false when nothing
    // was written now.
    bool saveNew(const LineSource& lines, const std::vector<int>& gridRows);
    void clearGrid();
    void done(int r) override;
    // The screen's own parts of importFile: its "Nuevo", and the reading of
    // the opened file (`path` is its name) into the grid.
    virtual void startOver() = 0;
    virtual void readStatement(QFile& file, const QString& path) = 0;

    ui::Grid* grid_ = nullptr;
    QCheckBox* apply_ = nullptr;
    QPushButton* save_ = nullptr;
    std::optional<SchoolStatement> school_;
    db::Connection connection_;
    QString token_ = db::newSaveToken(); // the save of the lines shown; every try passes it
};

} // namespace bank
