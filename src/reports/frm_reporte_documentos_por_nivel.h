#pragma once
// The documents-by-level report: the active levels (all, or the chosen one),
// each followed by the documents it requires; master-detail, second header
// style, waiting panel. The on-screen grid shows the documents of the choice.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include "reports/documents_by_level.h"

class Tf_reporte_documentos_por_nivel : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_documentos_por_nivel(QWidget* parent = nullptr);

    QComboBox* cmbNiveles;    // "TODOS" and every active level
    ui::Grid* gridDocumentos; // "Código", "Descripción", "Nivel"

public slots:
    void FormShow() override;
    void cmbNivelesChange(int index);
    void btnImprimirClick();

private:
    void fillGrid();
    bool all() const { return cmbNiveles->currentIndex() <= 0; }
};

extern Tf_reporte_documentos_por_nivel* f_reporte_documentos_por_nivel;
