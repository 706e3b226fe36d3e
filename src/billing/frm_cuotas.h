#pragma once
// Fee concepts catalogue: adds, renames and deletes the concepts a school can
// charge. Writing a key into the hidden Edit2 loads that concept (how the
// concept search answers).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_cuotas : public QDialog {
    Q_OBJECT
public:
    explicit Tf_cuotas(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;     // concepto
    QComboBox* ComboBox2; // frecuencia_de_pago: "Único" / "Mensual"
    QLineEdit* Edit2;     // hidden key of the loaded concept
    QPushButton* AdvSmoothButton3;
    QPushButton* btnBajas;
    QPushButton* btnAltas;
    QPushButton* btnLimpiar;
    QPushButton* btnActualizar;
    QPushButton* btnSalir;

public slots:
    void FormShow();
    void limpiar();
    void Edit2Change();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnLimpiarClick();
    void btnSalirClick();
    void AdvSmoothButton3Click();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_cuotas* f_cuotas;
