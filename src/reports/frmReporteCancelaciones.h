#pragma once
// "Reporte Cancelaciones": the cancelled receipts of a date range or of one student.
#include "reportkit/report_form.h"
#include <QLineEdit>

class TfrmReporteCancelaciones : public reports::ReportForm {
    Q_OBJECT
public:
    explicit TfrmReporteCancelaciones(QWidget* parent = nullptr);
    reports::RadioGroup* rbTipo; // "Fecha", "Matricula/Nombre alumno"
    QLineEdit* txtMatricula;
    QPushButton* btnBuscar;
    QLabel* lblNombre;
    QDateEdit *dtp1, *dtp2;
    static report::Layout layout(std::shared_ptr<const report::RowSource> rows);

public slots:
    void FormShow() override;
    void rbTipoClick(int index);
    void txtMatriculaKeyPress(); // Enter
    void btnBuscarClick();
    void btnImprimirClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern TfrmReporteCancelaciones* frmReporteCancelaciones;
