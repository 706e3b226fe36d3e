#pragma once
// The list of tutoring assignments; a double click answers the row's key to the
// monthly report while its request word is set, else to the assignment screen.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_maestros_de_tutorias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_maestros_de_tutorias(QWidget* parent = nullptr);

    QLineEdit* tbusqueda;
    QPushButton* bsalir;
    ui::Grid* grid1;

public slots:
    void FormShow();
    void tbusquedaKeyUp();
    void grid1DblClick();
    void bsalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void llena(const QString& filtro);
};

extern Tf_busqueda_maestros_de_tutorias* f_busqueda_maestros_de_tutorias;
