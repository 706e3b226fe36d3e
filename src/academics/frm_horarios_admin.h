#pragma once
// Administrative work schedules: added and deleted (a change is a delete and
// a new add); a schedule an employee names cannot be deleted. Prints its own list.
#include "academics/admin_timetable_report.h"
#include "platform/db/save_token.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace report {
class Layout;
}

namespace db {
class Query;
}

class Tf_horarios_admin : public QDialog {
    Q_OBJECT
public:
    explicit Tf_horarios_admin(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* txt_clave;
    QLineEdit* txt_nombre;
    QComboBox* cmbHrEntrada;
    QComboBox* cmbMinEntrada;
    QComboBox* cmbHrSalida;
    QComboBox* cmbMinSalida;
    ui::Grid* grid_Horarios;
    QPushButton* btnGuardar;
    QPushButton* btnEliminar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;

public slots:
    void FormShow();
    void cargaGrid();
    void btnGuardarClick();
    void btnEliminarClick();
    void btnImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::PendingToken saveToken_; // a new row's, until its save is known
};

extern Tf_horarios_admin* f_horarios_admin;
