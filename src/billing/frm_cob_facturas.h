#pragma once
// Invoice review: a student's web invoices from the invoicing database (read
// only) and, on a double click, the invoice's PDF page from the invoicing web
// server shown in the screen.
#include "billing/invoices.h"
#include "platform/ui/grid.h"
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

class QPdfDocument;
class QPdfView;

class Tf_cob_facturas : public QDialog {
    Q_OBJECT
public:
    explicit Tf_cob_facturas(QWidget* parent = nullptr);

    QString matricula;    // invoicing key of the student shown
    QString id_solicitud; // request id of the invoice opened last

    QLineEdit* txtMatricula;
    QPushButton* btnsalir;
    QPushButton* bbuscar_alumno;
    QPushButton* AdvSmoothButton4; // "Limpiar"
    ui::Grid* gridFacturacion;
    QPdfView* WebBrowser1;
    QPdfDocument* documento;
    QFrame* MensajeEspera;

public slots:
    void FormShow();
    void Limpiar();
    void txtMatriculaEnter();
    void bbuscar_alumnoClick();
    void ConsultaFacturas();
    void gridFacturacionDblClick();
    void btnsalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Tf_cob_facturas* f_cob_facturas;
