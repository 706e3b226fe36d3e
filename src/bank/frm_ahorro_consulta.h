#pragma once
// "Consulta de ahorro escolar": the savings of a cycle summed by level or group
// (through the user's ahorro_tmp rows, layout `report`), listed by level,
// group or student (`report2`) or by a date range (`QuickRep1`).
#include "bank/savings_report.h"
#include "reportkit/report_form.h"
#include <QLineEdit>

namespace ui {
class Grid;
}

class Tf_ahorro_consulta : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_ahorro_consulta(QWidget* parent = nullptr);

    QComboBox* cmbCiclo;
    reports::RadioGroup* rdFiltro; // "Niveles", "Grupo", "Alumno", "Fecha"
    reports::RadioGroup* rdTipo;   // "Sencillo", "Detallado"
    QLineEdit* tMatricula;
    QPushButton* btnAlumno;
    QLabel* lblID;
    QLabel* lblAlumno;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    ui::Grid* g;
    QPushButton* btnLimpiar;

    // True only while this screen waits for the student search dialog.
    bool buscar_alumno = false;

    enum Filter { kLevelsFilter = 0, kGroupFilter, kStudentFilter, kDateFilter };

public slots:
    void FormShow() override;
    void limpiar();
    void btnLimpiarClick();
    void rdFiltroClick();
    void btnAlumnoClick();
    void tMatriculaKeyPress();
    void cargar_alumno(const QString& enrolment);
    void btnImprimirClick();

private:
    void plain(reports::PrintRun& run, bool byGroup, const QString& cycle);
    void detailed(reports::PrintRun& run, int filter, const QString& cycle);
    void byDate(reports::PrintRun& run, const QString& cycle);
    QString variant() const;
};

extern Tf_ahorro_consulta* f_ahorro_consulta;
