#pragma once
// A group's weekly timetable of the current cycle: the group's teacher-subject
// assignments, six day grids of slots placed under the time and clash rules,
// and the save that replaces the stored set.
#include "academics/timetable_rules.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <array>

class Tf_asignar_horarios_grupo_materia : public QDialog {
    Q_OBJECT
public:
    explicit Tf_asignar_horarios_grupo_materia(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QComboBox* cmbGrupos;
    QComboBox* cmbGruposID;
    ui::Grid* g;
    QTabWidget* tabs;
    ui::Grid* gLunes;
    ui::Grid* gMartes;
    ui::Grid* gMiercoles;
    ui::Grid* gJueves;
    ui::Grid* gViernes;
    ui::Grid* gSabado;
    ui::Grid* g2; // the chosen teacher's week in the other groups (hidden)
    QLabel* lblRow;
    QLabel* lblIDMaestro;
    QLabel* lblIDMateria;
    QLabel* lblMaestro;
    QLabel* lblMateria;
    QLabel* lblHoras;
    QComboBox* hora_entrada;
    QComboBox* min_entrada;
    QComboBox* hora_salida;
    QComboBox* min_salida;
    QPushButton* btnAgregar;
    QPushButton* btnQuitar;
    QPushButton* btnGuardar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

    int rLunes = 1, rMartes = 1, rMiercoles = 1, rJueves = 1, rViernes = 1, rSabado = 1;

    // The day grid of page 0 (lunes) .. 5 (sabado).
    ui::Grid* dia(int currentPage) const { return days_[size_t(currentPage)]; }
    // The slots of the six day grids, page by page, each in grid order.
    std::vector<academics::timetable::Slot> cells() const;

public slots:
    void FormShow();
    void cargar_grupos();
    void cmbGruposChange(int index);
    void cargar_grid();
    void cargar_horarios();
    void gDblClickCell();
    void limpiar();
    void hora_entradaChange();
    void min_entradaChange();
    void calculo_salida();
    void calculo_horas_faltantes();
    void cargar_grid_maestro();
    void btnAgregarClick();
    void agregar_horario();
    void btnQuitarClick();
    void btnGuardarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cabeceras();
    void dayHeader(ui::Grid* grid);
    void clearTeacher();
    int& next(int currentPage);
    std::vector<academics::timetable::Assignment> assignments() const;
    std::array<ui::Grid*, 6> days_{};
};

extern Tf_asignar_horarios_grupo_materia* f_asignar_horarios_grupo_materia;
