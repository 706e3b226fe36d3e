#pragma once
// Teacher-group-subject assignment of the current cycle: picks a group, the
// teachers able to teach in its level and their subjects of its grade, keeps
// the group's grid and saves it as a whole; prints the saved list.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

class Tf_asignacion_maestros_grupos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_asignacion_maestros_grupos(QWidget* parent = nullptr);

    QListWidget* lstGrupos;
    QListWidget* lstNivelesID;
    QListWidget* lstGruposID;
    QListWidget* lstGradosID;
    QListWidget* lstMaestros;
    QListWidget* lstMaestrosID;
    QListWidget* lstMateriasAsignadas;
    QListWidget* lstMaterias;
    QListWidget* lstMateriasID;
    QLabel* lblGrupo;
    ui::Grid* g;
    QPushButton* btnAgregar;
    QPushButton* btnQuitar;
    QPushButton* btnGuardar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;

    // Index of the chosen group in lstGrupos; -1 while none is chosen.
    int grupo = -1;

public slots:
    void FormShow();
    void limpiar();
    void lstGruposClick();
    void lstMaestrosClick();
    void lstMateriasAsignadasClick();
    void btnAgregarClick();
    void btnQuitarClick();
    void btnGuardarClick();
    void btnLimpiarClick();
    void btnImprimirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool hasGroup();
    QString groupId() const;
    void cargar_grid();
};

extern Tf_asignacion_maestros_grupos* f_asignacion_maestros_grupos;
