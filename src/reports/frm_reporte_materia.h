#pragma once
// The subjects report: every subject, or those of one name, one grade or one
// level, each with its grade and level, as a list with the common header.
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tf_reporte_materia : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_materia(QWidget* parent = nullptr);

    reports::RadioGroup* rgTipo; // "Todas", "Asignatura", "Grupo", "Nivel"
    QLabel* lblAsignatura;
    QLineEdit* txtAsignatura;
    QLabel* lblGrupo;
    QComboBox* cmbGrupo; // every grade as "<grade> <level>"
    QLabel* lblNivel;
    QComboBox* cmbNivel;   // every level's descripcion
    QLineEdit* txtIdGrado; // hidden: idgrados of the chosen grade

public slots:
    void FormShow() override;
    void rgTipoClick(int index);
    void cmbGrupoChange(int index);
    void btnImprimirClick();

private:
    void resetFilters();
};

extern Tf_reporte_materia* f_reporte_materia;
