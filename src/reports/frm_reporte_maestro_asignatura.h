#pragma once
// The subjects chosen teachers may teach: a master-detail report, one block per
// teacher ("SIN ASIGNATURAS" for a teacher without any).
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

class Tf_reporte_maestro_asignatura : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_maestro_asignatura(QWidget* parent = nullptr);

    QLineEdit* tMaestro;
    QCheckBox* chktodos;
    ui::Grid* g;
    QListWidget* lstMaestros;
    QListWidget* lstId;
    QPushButton* btnLimpiar;

public slots:
    void FormShow() override;
    void tMaestroChange();
    void gDblClick();
    void lstMaestrosClick();
    void lstMaestrosDblClick();
    void chktodosClick();
    void btnLimpiarClick();
    void btnImprimirClick();

private:
    void add(const QString& id, const QString& name, bool notify);
};

extern Tf_reporte_maestro_asignatura* f_reporte_maestro_asignatura;
