#pragma once
// Department search: every department, or those whose description contains
// the typed text; a double click hands the row to the departments form.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_departamentos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_departamentos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* edBuscar;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void edBuscarChange();
    void gridBusquedaDblClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_departamentos* f_busqueda_departamentos;
