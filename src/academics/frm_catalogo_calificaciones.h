#pragma once
// Grade-scale catalogue: each grade with its type (passing or failing), its
// percentage range and whether it calls for tutoring. Writing an id into the
// hidden Edit4 loads that grade (how the search dialog answers). No menu item
// carries it: the main window's muestra_catalogo_calificaciones shows it.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tf_catalogo_calificaciones : public QDialog {
    Q_OBJECT
public:
    explicit Tf_catalogo_calificaciones(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;             // calificacion
    QComboBox* ComboBox1;         // tipo
    QLineEdit* Edit2;             // porBajo
    QLineEdit* Edit3;             // porAlto
    QRadioButton* RadioButton1;   // asesoria Si
    QRadioButton* RadioButton2;   // asesoria No
    QLineEdit* Edit4;             // hidden id of the grade on screen
    QPushButton* btnBuscar;
    QPushButton* btnAltas;
    QPushButton* btnActualizar;
    QPushButton* btnBajas;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

public slots:
    void FormShow();
    void limpiar();
    void Edit4Change();
    void btnBuscarClick();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The checks of a save; trimmed for Altas, as typed for Actualizar.
    bool valida(bool recortando);
};

extern Tf_catalogo_calificaciones* f_catalogo_calificaciones;
