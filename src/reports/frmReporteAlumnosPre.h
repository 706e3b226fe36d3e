#pragma once
// The pre-enrolled students of one group in the current cycle; after a print
// the cascade loses its choice.
#include "core/sesion.h"
#include "reportkit/cascade_form.h"

class TfrmReporteAlumnosPre : public reports::CascadeReportForm {
    Q_OBJECT
public:
    explicit TfrmReporteAlumnosPre(QWidget* parent = nullptr);

public slots:
    void btnImprimirClick();
};

extern TfrmReporteAlumnosPre* frmReporteAlumnosPre;
