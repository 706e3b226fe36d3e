#pragma once
// School cycles: lists the cycles of the group and adds new ones.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Tf_ciclos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_ciclos(QWidget* parent = nullptr);

    QLineEdit* tciclo;
    QPushButton* btnGuardar;
    ui::Grid* g;

public slots:
    void FormShow();
    void cargar_grid();
    void btnGuardarClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_ciclos* f_ciclos;
