#pragma once
// Incident codes of the time clock. A double click on the grid chooses the
// incident to change (its key stays) or delete.
#include "platform/db/save_token.h"
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TForm_incidencias : public QDialog {
    Q_OBJECT
public:
    explicit TForm_incidencias(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* txt_clave;
    QLineEdit* txt_incidencia;
    ui::Grid* grid_incidencia;
    QPushButton* btnGuardar;
    QPushButton* btnActualizar;
    QPushButton* btnEliminar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;
    QPushButton* btnImprimir;
    QString incidentId; // the chosen incident; empty: none

public slots:
    void FormShow();
    void limpiar();
    void cargaGrid();
    void grid_incidenciaDblClick();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnEliminarClick();
    void btnImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::PendingToken saveToken_; // a new row's, until its save is known
};

extern TForm_incidencias* Form_incidencias;
