#pragma once
// The invoice requests of one student, read from the web-invoicing database
// through its read-only account, each with its invoice when one was issued.
#include "core/sesion.h"
#include "reportkit/report_form.h"
#include "reports/request_detail.h"
#include <QLineEdit>
#include <QPushButton>

class Tf_detalle_solicitud : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tf_detalle_solicitud(QWidget* parent = nullptr);
    QLineEdit* txtMatricula; // "Matrícula del Alumno:", digits only
    QPushButton* btnBuscar;  // "?": the student search
    QString matricula;       // homoclave + the typed matricula

public slots:
    void FormShow() override;
    void btnBuscarClick();
    void btnImprimirClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Tf_detalle_solicitud* f_detalle_solicitud;
