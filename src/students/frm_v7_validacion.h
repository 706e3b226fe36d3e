#pragma once
// Validation of the school's pending parents-programme registrations: the
// ticked rows are mailed their survey credentials and marked as attended.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_v7_validacion : public QDialog {
    Q_OBJECT
public:
    explicit Tf_v7_validacion(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* EditNombre;
    ui::Grid* stringvalida;
    QPushButton *bmarcar, *bvalidar, *bSalir;

public slots:
    void FormShow();
    void limpia();
    void consulta();
    void EditNombreChange();
    void stringvalidaCheckBoxClick();
    void bmarcarClick();
    void bvalidarClick();
    void bSalirClick() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool filter_ = false; // the name box narrows the list
};

extern Tf_v7_validacion* f_v7_validacion;
