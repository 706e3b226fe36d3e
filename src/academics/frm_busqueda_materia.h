#pragma once
// Subject search: lists every subject with its grade and level, narrowed by a
// piece of its name. A double click answers the subject catalogue (its hidden
// Edit3) or, with modulo "asignatura", the event log's hook; modulo holds for
// one showing.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

// The event log's answer for the request word "asignatura": takes the chosen
// subject's id. Installed by that form when it is created.
using RespuestaAsignatura = std::function<void(const QString& idmaterias)>;
void registra_respuesta_asignatura(RespuestaAsignatura respuesta);

class Tf_busqueda_materia : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_materia(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* btnSalir;
    ui::Grid* gridBusqueda;
    QString modulo;   // "" for the catalogue, "asignatura" for the event log

public slots:
    void FormShow();
    void Edit1Change();
    void gridBusquedaDblClick();
    void btnSalirClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
};

extern Tf_busqueda_materia* f_busqueda_materia;
