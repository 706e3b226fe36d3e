#pragma once
// Grades catalogue: adds, changes and deletes the grades of each level. Writing a
// key into the hidden Edit3 loads that grade (how the grade search answers).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tf_grados : public QDialog {
    Q_OBJECT
public:
    explicit Tf_grados(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit2;             // descripcion
    QComboBox* ComboBox1;         // level, shown by its description
    QLineEdit* Edit4;             // hidden key of the chosen level
    QRadioButton* RadioButton1;   // Activo
    QRadioButton* RadioButton2;   // No activo
    QRadioButton* RadioButton3;   // correo Si
    QRadioButton* RadioButton4;   // correo No
    QLineEdit* Edit3;             // hidden key of the loaded grade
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
    void llena_niveles();
    void ComboBox1Change(int index);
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
};

extern Tf_grados* f_grados;
