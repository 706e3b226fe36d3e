#pragma once
// The list of advising files: filtered by student name, one printed, and, while
// the advising screen asked for it, the chosen file loaded into that screen.
#include "platform/ui/grid.h"
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

class Tf_lista_asesorias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_lista_asesorias(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* AdvSmoothButton2;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;
    QString clave; // idasesorias of the last clicked row

public slots:
    void FormShow();
    void nombres();
    void recargarGrid();
    void Edit1Change();
    void gridBusquedaClick();
    void gridBusquedaDblClick();
    void AdvSmoothButton2Click();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::vector<QDate> dates_; // the date of each data row, row 1 first
};

extern Tf_lista_asesorias* f_lista_asesorias;
