#pragma once
// The families with children in the current cycle (not dropped, not
// pre-enrolled): the general list, or each family with its children (one
// statement: every child joined to its family, ordered by family). Second
// header style, waiting panel.
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reportkit/report_rows.h"

class Tf_reporte_padres_familia : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_padres_familia(QWidget* parent = nullptr);
    QRadioButton* rbGeneral;    // "Todos los padres de familia activos", chosen at show
    QRadioButton* rbDetalle;    // "A detalle con hijos"

public slots:
    void FormShow() override;
    void btnImprimirClick();
};

extern Tf_reporte_padres_familia* f_reporte_padres_familia;

namespace reports::padres_familia {
// The families (:ciclo, :baja, :pre); `telefono` is the family phone.
QString familias();
// Every child (`matricula`, `nombre`, `grado_grupo`) with its family's columns, by family.
QString familiasConHijos();
void bind(db::Query& q, const QString& ciclo);
report::Layout general(std::shared_ptr<const report::RowSource> familias, const Sesion& s);
report::Layout detalle(std::shared_ptr<const report::RowSource> familias, report::ChildRows hijos, const Sesion& s);
} // namespace reports::padres_familia
