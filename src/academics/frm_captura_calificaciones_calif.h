#pragma once
// The grade capture's entry box: a number (digits, one ".", two decimals) or
// the "A"/"NA" choice, checked against the scale's range and written into the
// capture form's cell (its public col, row, g1_activo / g2_activo).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

class Tf_captura_calificaciones_calif : public QDialog {
    Q_OBJECT
public:
    explicit Tf_captura_calificaciones_calif(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* tCalif;
    QComboBox* cmbAc;

public slots:
    void FormShow();
    void tCalifEnter();
    void cmbAcEnter();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Tf_captura_calificaciones_calif* f_captura_calificaciones_calif;
