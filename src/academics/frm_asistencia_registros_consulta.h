#pragma once
// A student's time-clock records between two dates, listed a page at a time
// as the user scrolls, and printed. The printout reads every record of the
// last search (headings only after a refused one).
#include "academics/clock_records.h"
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TFAsistenciaRegistrosConsulta : public QDialog {
    Q_OBJECT
public:
    explicit TFAsistenciaRegistrosConsulta(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Ematricula;
    QPushButton* bbuscar;
    QDateEdit* dtp1;
    QDateEdit* dtp2;
    QPushButton* btnbuscar;
    QLabel* lnombre;
    ui::Grid* AdvStringGrid1;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;
    QString matricula;        // public field of the form; not used
    int recordsPerPage = 500; // records fetched per statement

public slots:
    void FormShow();
    void bbuscarClick();
    void btnbuscarClick();
    void btnImprimirClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void clearGrid();
    // What the printout reads: the last search that found records.
    struct Search {
        QString nombre, folio;
        QDate de, a;
    };
    Search last_;
};

extern TFAsistenciaRegistrosConsulta* FAsistenciaRegistrosConsulta;
