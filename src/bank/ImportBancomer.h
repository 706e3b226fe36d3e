#pragma once
// The second bank's statement import: a delimited file ("nuevo" or "Viejo")
// into the grid, the school from the file name or the user's pick, error rows
// that block the save until repaired in the correction panel, the lines already
// stored marked, the new ones saved (bank/statement_import.h).
#include "bank/delimited_statement.h"
#include "bank/import_screen.h"
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

class TfImportBancomer : public bank::ImportScreen {
    Q_OBJECT
public:
    explicit TfImportBancomer(QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QLabel* Label3; // homoclave
    QLineEdit* Ecta;
    QProgressBar* AdvProgress1;
    QLineEdit* EError;
    QCheckBox* CheckBox1;
    QGroupBox* RadioGroup1;
    QRadioButton* rbNuevo;
    QRadioButton* rbViejo;
    QComboBox* ComboBox2; // month
    QComboBox* ComboBox3; // year
    QPushButton* Button1;
    QLabel* Panel2;
    ui::Grid* stg1;
    QFrame* CurvyPanel1;
    QLineEdit *Edit3, *Edit4, *Edit7, *Edit8;  // current values
    QLineEdit *Edit5, *Edit6, *Edit9, *Edit10; // proposals
    QLabel* Label17;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* bguardar;
    QPushButton* bnuevo;
    QPushButton* bsalir;

public slots:
    void FormShow();
    void RadioGroup1Click();
    void bnuevoClick();
    void Button1Click();
    void SeleccionaEsuela(const QString& path);
    void ComboBox1Change(int index);
    void ActualizaStatus();
    void stg1DblClickCell(int col, int row);
    void Button2Click();
    void Button3Click();
    void bguardarClick();
    void bsalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void startOver() override;
    void readStatement(QFile& f, const QString& path) override;

private:
    void showRow(int row);
    bool takeSchool(const bank::SchoolStatement& e);
    bank::FormatoDelimitado formato() const;
    // The rows without errors as lines of the school's account, each made when
    // it is read: the file's rows are never held twice.
    bank::LineSource soundLines() const;
    std::vector<bank::SchoolStatement> schools_;
    std::vector<bank::DelimitedRow> rows_;
    QString fileAccount_;
    std::vector<int> lineRows_; // the grid rows without errors, for the test and the save
};

extern TfImportBancomer* fImportBancomer;
