#pragma once
// Family search: lists the families (id, father, mother), narrows them by a
// piece of either name, and answers the double-clicked family's id to the
// student form (its modulo "alumnos") or else to the family form.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_padres : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_padres(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* tbusqueda;
    QPushButton* bsalir;
    ui::Grid* grid_padres;

    // True when the last showing ended with a family chosen.
    bool eleccion = false;

public slots:
    void FormShow();
    void tbusquedaKeyUp();
    void bsalirClick();
    void grid_padresDblClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Tf_busqueda_padres* f_busqueda_padres;
