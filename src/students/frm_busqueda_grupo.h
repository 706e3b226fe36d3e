#pragma once
// Group search: lists the groups with their grade and level. It is the group
// picker of busca_grupo and of the student record (request word "grupo"), and the
// search of the groups screen.
#include "platform/ui/grid.h"
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The student record's request fields (its public modulo and id_grupo), given
// by that form when it is created. While modulo is "grupo" the dialog lists only
// groups of active grades and levels and answers the pick into id_grupo; every
// close empties modulo.
void registra_ficha_alumno_grupo(QString* modulo, QString* id_grupo);

class Tf_busqueda_grupo : public QDialog {
    Q_OBJECT
public:
    explicit Tf_busqueda_grupo(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* Edit1;
    QPushButton* AdvSmoothButton7;
    ui::Grid* gridBusqueda;

    // True when the last showing ended with a double click on a group.
    bool eleccion = false;
    // Whether this showing answers the student record (its modulo was "grupo").
    bool modoAlumno() const { return modoAlumno_; }

public slots:
    void FormShow();
    void Edit1Change();
    void gridBusquedaDblClick();
    void AdvSmoothButton7Click();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    bool modoAlumno_ = false;
};

extern Tf_busqueda_grupo* f_busqueda_grupo;
