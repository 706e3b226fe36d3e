#pragma once
// The fiscal customers' search list: every customer by name, narrowed by a
// piece of its name or RFC. "Aceptar" loads the chosen customer into the
// catalogue; a double click answers the student form while its modulo is
// "busqueda_fiscal" (key into its id_fiscal, "RFC: " + RFC into lcliente_fiscal).
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Tf_catalago_fiscal_busqueda : public QDialog {
    Q_OBJECT
public:
    explicit Tf_catalago_fiscal_busqueda(QWidget* parent = nullptr);

    ui::Grid* g;
    QLineEdit* tbuscar;
    QPushButton *btnAceptar, *btnCancelar;

    // True when the last showing answered the student form.
    bool respondio = false;

public slots:
    void FormShow();
    void cargar();
    void tbuscarChange();
    void gDblClick();
    void btnAceptarClick();
    void btnCancelarClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_catalago_fiscal_busqueda* f_catalago_fiscal_busqueda;
