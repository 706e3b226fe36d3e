#pragma once
// Books-and-uniforms receipts: articles of the ERP (kits expanded, stock
// checked) sold to a student in cash or against the student's pending bank
// deposits of books or uniforms, under one receipt number.
#include "billing/book_receipts.h"
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

class Tf_recibos_libros_uniformes : public QDialog {
    Q_OBJECT
public:
    explicit Tf_recibos_libros_uniformes(QWidget* parent = nullptr);

    int ult_recibo = 0;
    platform::Money saldolb; // the loaded student's pending deposits of the chosen kind

    QLabel* lblTitulo;
    QRadioButton* refectivo;
    QRadioButton* rbanco;
    QRadioButton* rlibros;
    QRadioButton* runiformes;
    QRadioButton* rotro;
    QLineEdit* ERecibo;
    QLineEdit* Ematricula;
    QPushButton* bbuscar;
    QDateEdit* DateTimePicker1;
    QLineEdit* ENombre;
    QLineEdit* Egrupo;
    QLineEdit* Edit3;
    QLineEdit* txtreferencia;
    QLineEdit* Ealmacen;
    QLineEdit* treferencia_alumno;
    QLabel* lresto;
    QLabel* Label14;
    QLabel* lsaldo;
    ui::Grid* StringGrid1;
    QLineEdit* ECantidad; // the quantity of the current row (the grid has no cell editor)
    QLineEdit* Etotal;
    QPlainTextEdit* Memo1;
    QPushButton* btnGuardar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;

    // The article rows as Money (the grid only shows them).
    const std::vector<billing::SaleArticle>& articles() const { return rows_; }

public slots:
    void FormShow();
    void btnLimpiarClick();
    void rbancoClick();
    void refectivoClick();
    void EmatriculaEnter();
    void bbuscarClick();
    void StringGrid1Click(int col, int row);
    void ECantidadEnter();
    void deleteLastRecord(); // F6
    void Memo1Enter();
    void btnGuardarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString referenceType() const; // "Libros", "Uniformes", "Otro" or empty
    // The kind chosen, once the screen may load a student; empty (with its notice) otherwise.
    QString typeToLoad();
    bool banco() const { return rbanco->isChecked(); }
    void clearDeposits();
    void showStudent(const QString& enrolment);
    void depositsTotal(bool byEnter);
    void distribuye();
    void pickArticle(int row);
    void expandSet(int row, qint64 set);
    void totalsAndStock();
    void paint();
    void vaA(int col, int row);

    std::vector<billing::SaleArticle> rows_;
    std::vector<QString> stock_;
    billing::PendingDeposits deposits_;
    QString token_; // the money-save token of the sale being captured
};

extern Tf_recibos_libros_uniformes* f_recibos_libros_uniformes;
