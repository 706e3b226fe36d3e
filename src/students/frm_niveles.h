#pragma once
// Levels catalogue: adds, changes and deletes the school's levels. Writing a key
// into the hidden Edit3 loads that level (how the level search answers).
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tf_niveles : public QDialog {
    Q_OBJECT
public:
    explicit Tf_niveles(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit2;          // descripcion
    QRadioButton* RadioButton1;   // Activo
    QRadioButton* RadioButton2;   // No activo
    QRadioButton* RadioButton3;   // semestral Si
    QRadioButton* RadioButton4;   // semestral No
    QRadioButton* RadioButton5;   // cuatrimestral Si
    QRadioButton* RadioButton6;   // cuatrimestral No
    QLineEdit* Edit1;          // calf
    QLineEdit* Edit4;          // registro_sep
    QLineEdit* Edit3;          // hidden key of the loaded level
    QPushButton* AdvSmoothButton3;
    QPushButton* btnAltas;
    QPushButton* btnBajas;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* bimprimir;
    QPushButton* btnSalir;

public slots:
    void FormShow();
    void limpiar();
    void Edit3Change();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnLimpiarClick();
    void bimprimirClick();
    void btnSalirClick();
    void AdvSmoothButton3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The validations of a save; trimmed for Altas, as typed for Actualizar.
    bool valida(bool recortando);
};

extern Tf_niveles* f_niveles;
