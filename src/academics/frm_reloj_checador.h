#pragma once
// The school's time clocks: name, IPv4 address, port and kind. Only kept and
// printed; nothing here talks to a device. Writing an id into the hidden
// Edit4 loads that clock (how the search dialog answers).
#include "students/catalog_screen.h"
#include <QComboBox>
#include <QLineEdit>

class Tf_reloj_checador : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tf_reloj_checador(QWidget* parent = nullptr);

    QLineEdit* Edit1;        // name
    QLineEdit* JvIPAddress1; // IPv4 address, "0.0.0.0" when not given
    QLineEdit* Edit3;        // port
    QComboBox* ComboBox1;    // "Alumnos" (0), "Empleados" (1)
    QLineEdit* Edit4;        // hidden id of the clock on screen
    QPushButton* btnBuscar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;

public slots:
    void FormShow() override;
    void limpiar();
    void Edit4Change();
    void btnLimpiarClick();
    void btnImprimirClick();
    void btnBuscarClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
};

extern Tf_reloj_checador* f_reloj_checador;
