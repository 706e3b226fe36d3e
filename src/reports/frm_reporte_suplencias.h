#pragma once
// Substitutions not cancelled, of a date range or of one teacher; two lines each.
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tf_reporte_suplencias : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_reporte_suplencias(QWidget* parent = nullptr);
    reports::RadioGroup* rgTipo; // "Fecha", "Maestro"
    QDateEdit* fecha1;
    QDateEdit* fecha2;
    QLineEdit* Edit1; // teacher's name
    QLineEdit* Edit2; // hidden teacher id
    QPushButton* btnBuscar;
    QString clave_maestro;

public slots:
    void FormShow() override;
    void rgTipoClick(int index);
    void btnBuscarClick();
    void btnImprimirClick();
};

extern Tf_reporte_suplencias* f_reporte_suplencias;
