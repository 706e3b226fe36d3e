#pragma once
// Search of non-working days: every day, or the days of the chosen date; a
// double click hands the row to the non-working days form.
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class Tf_busqueda_fechas_inhabiles : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_fechas_inhabiles(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QDateEdit* dtpFecha;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void dtpFechaChange();
    void gridBusquedaDblClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_fechas_inhabiles* f_busqueda_fechas_inhabiles;
