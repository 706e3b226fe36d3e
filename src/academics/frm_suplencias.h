#pragma once
// Substitutions of an absent teacher on a date: the whole day or the ticked
// classes, registered once (academics/substitutions.h) and cancelled.
#include "platform/ui/grid.h"
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reports {
class RadioGroup;
}

class Tf_suplencias : public QDialog {
    Q_OBJECT
public:
    explicit Tf_suplencias(QWidget* parent = nullptr);

    QString clave_maestro;
    QLabel* lblTitulo;
    QLabel* lblmaestro;
    QPushButton* bbuscar_alumno;
    QLineEdit* tsuplente;
    reports::RadioGroup* rgtipo; // "Día Completo", "Horas"
    QDateEdit* dtfecha;
    ui::Grid* g;
    QPushButton* btnAltas;
    QPushButton* btncancelar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

public slots:
    void FormShow();
    void bbuscar_alumnoClick();
    void dtfechaChange();
    void rgtipoClick();
    void busca_suplencias(const QString& idMaestro);
    void btnAltasClick();
    void btncancelarClick();
    void btnLimpiarClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reinicia();
    bool fixed_ = true; // the ticks cannot be changed
};

extern Tf_suplencias* f_suplencias;
