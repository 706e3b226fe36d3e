#pragma once
// Grade-scale catalogue: each grade with its type (passing or failing), its
// percentage range and whether it calls for tutoring. Writing an id into the
// hidden Edit4 loads that grade (how the search dialog answers). No menu item
// carries it: the main window's showGradeScaleCatalogue shows it.
#include "students/catalog_screen.h"
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

class Tf_catalogo_calificaciones : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_catalogo_calificaciones(QWidget* parent = nullptr);

    QLineEdit* Edit1;           // calificacion
    QComboBox* ComboBox1;       // tipo
    QLineEdit* Edit2;           // porBajo
    QLineEdit* Edit3;           // porAlto
    QRadioButton* RadioButton1; // asesoria Si
    QRadioButton* RadioButton2; // asesoria No
    QLineEdit* Edit4;           // hidden id of the grade on screen
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;

public slots:
    void FormShow() override;
    void limpiar();
    void Edit4Change();
    void btnBuscarClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    // Trimmed for Altas, as typed for Actualizar.
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
};

extern Tf_catalogo_calificaciones* f_catalogo_calificaciones;
