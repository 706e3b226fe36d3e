/*
 * Declares the dialog's widgets, the chosen teacher's fields and the slots, where loadList() and
 * cmbNivelChange() fill the lists and the arrow and save slots work on them.
 */
#pragma once
// Subjects a teacher can teach: picks a teacher, shows his list beside the
// subjects of a level, and saves the list as a whole.
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

class Tf_relacion_asignaturas_maestros : public QDialog {
    Q_OBJECT
public:
    explicit Tf_relacion_asignaturas_maestros(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    ui::Grid* g;
    QLineEdit* tMaestro;
    QComboBox* cmbNivel;
    QLabel* lblMaestro;
    QLabel* lblNota;
    // Each visible list is paired with the ID list after it: row n of one describes the same
    // subject as row n of the other.
    QListWidget* lstMaterias;
    QListWidget* lstMateriasID;
    QListWidget* lstMateriasAsignadas;
    QListWidget* lstMateriasAsignadasID;
    QPushButton* btnMas;
    QPushButton* btnMenos;
    QPushButton* btnGuardar;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

    // Set together when a grid row is chosen and emptied by limpiar(); an empty id_maestro means
    // no teacher.
    QString id_maestro;
    QString clave_maestro;
    QString nombre_maestro;

public slots:
    void FormShow();
    void limpiar();
    void tMaestroChange();
    void gDblClick();
    void cmbNivelChange(int index);
    void lstMateriasClick();
    void lstMateriasAsignadasClick();
    void btnMasClick();
    void btnMenosClick();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnLimpiarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fillTeachers(const QString& filter);
    void loadList();
};

extern Tf_relacion_asignaturas_maestros* f_relacion_asignaturas_maestros;
