#pragma once
// A group's weekly timetable of a cycle: one line per start time with the
// subject key under each weekday, laid out in the form's grid, copied into the
// user's rows of grupo_horarios_tmp and printed from there with the legend of
// subject keys.
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"

class Tf_reporte_grupo_horarios : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_grupo_horarios(QWidget* parent = nullptr);

    QComboBox* cmbCiclo;
    QComboBox* cmbGrupos;
    QComboBox* cmbGruposID;
    ui::Grid* g;
    QStringList qrMemo; // the legend, one line per subject

public slots:
    void FormShow() override;
    void cmbCicloChange(int index);
    void cmbGruposChange(int index);
    void construye();
    void btnImprimirClick();

private:
    void resetGrid();
};

extern Tf_reporte_grupo_horarios* f_reporte_grupo_horarios;
