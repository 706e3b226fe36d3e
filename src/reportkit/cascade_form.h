#pragma once
// A report form filtered by the level, grade and group cascade: the lists
// "Niveles", "Grados", "Grupos" in form order and the ids they keep.
#include "reportkit/group_cascade.h"
#include "reportkit/report_form.h"

namespace reports {

class CascadeReportForm : public ReportForm {
    Q_OBJECT
public:
    CascadeReportForm(const QString& instanceName, const QString& caption, const QString& strip,
                      QWidget* parent = nullptr);
    QComboBox* cmbNiveles;
    QComboBox* cmbGrados;
    QComboBox* cmbGrupos;
    GroupCascade* cascade;

public slots:
    void FormShow() override { cascade->reset(); }
};

} // namespace reports
