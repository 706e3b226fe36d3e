#pragma once
// Non-working days of the school. The search dialog loads a day by writing
// into the hidden Edit3, edDescripcion and dtpFecha.
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_dias_inhabiles : public QDialog {
    Q_OBJECT
public:
    explicit Tf_dias_inhabiles(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* edDescripcion;
    QDateEdit* dtpFecha;
    QLineEdit* Edit3;          // hidden id of the day on screen
    QPushButton* btnBuscar;
    QPushButton* btnAltas;
    QPushButton* btnBajas;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;
    QPushButton* btnImprimir;

    void elige(const QString& id, const QString& descripcion, const QDate& fecha);

public slots:
    void FormShow();
    void limpiar();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnSalirClick();
    void btnImprimirClick();
    void btnBuscarClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_dias_inhabiles* f_dias_inhabiles;
