#pragma once
// "Movimientos": a screen with a title strip and two buttons that do nothing yet.
#include <QDialog>
#include <QPushButton>

class Tf_mvtos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_mvtos(QWidget* parent = nullptr);
    QPushButton* btnGuardarRecibos;
    QPushButton* btnSalir;
};

extern Tf_mvtos* f_mvtos;
