#pragma once
// The clinical record sheet: a grid of every student (dropped ones in red)
// narrowed by a name search; "Imprimir" or a double click previews the chosen
// student's one-page sheet of historial_clinico with its check boxes.
#include "reportkit/report_form.h"
#include "reports/clinical_history_sheet.h"
#include <QLineEdit>

class Tf_reporte_historial_clinico : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_historial_clinico(QWidget* parent = nullptr);

    QLineEdit* txtDescripcion;
    ui::Grid* gridAlumnos;

public slots:
    void FormShow() override;
    void txtDescripcionChange();
    void btnImprimirClick();
    // Fills the grid with the students whose surnames or names contain the text.
    void fillStudents(const QString& content);
};

extern Tf_reporte_historial_clinico* f_reporte_historial_clinico;
