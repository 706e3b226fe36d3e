#pragma once
// The first bank's statement import: a fixed-width file into the grid, the
// school of its account, the lines already stored marked, the new ones saved
// to the company database of that school (bank/statement_import.h).
#include "bank/fixed_width_statement.h"
#include "bank/import_screen.h"
#include <QIODevice>

class TFormImportSantander : public bank::ImportScreen {
    Q_OBJECT
public:
    explicit TFormImportSantander(QWidget* parent = nullptr);

    QPushButton* Button1;
    QLabel* Panel2;
    QComboBox* ComboBox1;
    QLabel* lblHomoclave;
    QCheckBox* CheckBox1;
    ui::Grid* AdvStringGrid1;
    QPushButton* bguardar;
    QPushButton* bnuevo;
    QPushButton* bsalir;

    const std::vector<bank::StatementLine>& lines() const { return lines_; }

public slots:
    void FormShow();
    void bnuevoClick();
    void Button1Click();
    void ClasificaDatos(QIODevice& dataFile);
    void SeleccionaEsuela();
    void ActualizaStatus();
    void bguardarClick();
    void bsalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void startOver() override;
    void readStatement(QFile& f, const QString& path) override;

private:
    std::vector<int> shownRows() const;
    void rejectFile(const bank::LineError& e);
    std::vector<bank::StatementLine> lines_;
};

extern TFormImportSantander* FormImportSantander;
