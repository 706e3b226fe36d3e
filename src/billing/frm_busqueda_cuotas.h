#pragma once
// Fee concept search: lists the concepts, narrowed by a piece of their name; a
// double click loads the chosen concept into the fee concepts screen.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_cuotas : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_cuotas(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void Edit1Change();
    void gridBusquedaDblClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_cuotas* f_busqueda_cuotas;
