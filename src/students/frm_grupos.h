#pragma once
// Groups catalogue: adds, changes and deletes the groups of each grade. Writing a
// key into the hidden Edit3 loads that group (how the group search answers).
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_grupos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_grupos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;             // grupo
    QComboBox* ComboBox1;         // grade, shown as its description and its level's
    QLineEdit* Edit2;             // hidden key of the chosen grade
    QLineEdit* Edit3;             // hidden key of the loaded group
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
    void llena_grados();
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

extern Tf_grupos* f_grupos;
