#pragma once
// Time-clock search: every clock, or those whose name contains the typed
// text; a double click loads the clock into the clocks form.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_busqueda_reloj_checador : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_reloj_checador(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;

public slots:
    void FormShow();
    void Edit1Change();
    void recargarGrid(const QString& filtro);
    void gridBusquedaDblClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_busqueda_reloj_checador* f_busqueda_reloj_checador;
