#pragma once
// "Reporte Referencias": each student's bank references of one group of the
// current cycle, a block per student; the choices are cleared after each print.
#include "reportkit/group_cascade.h"
#include "reportkit/report_form.h"

class Tfrmreporterefe : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tfrmreporterefe(QWidget* parent = nullptr);
    QComboBox* comboniveles;
    QComboBox* Combogrados;
    QComboBox* Combogrupos;
    reports::GroupCascade* cascade; // holds id_niveles, id_grados, id_grupos

    static report::Layout layout(std::shared_ptr<const report::RowSource> rows);

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tfrmreporterefe* frmreporterefe;
