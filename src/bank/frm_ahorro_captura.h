#pragma once
// "Captura de ahorro": the savings each student of a group brought, captured
// amount by amount in the dialog Tf_ahorro_captura_cantidad and saved as one
// insert of the captured rows with its audit entry, in one transaction.
#include "bank/campus_ui.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

class Tf_ahorro_captura_cantidad : public bank::campus::AmountDialog {
    Q_OBJECT
public:
    explicit Tf_ahorro_captura_cantidad(QWidget* parent = nullptr);

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

class Tf_ahorro_captura : public QDialog {
    Q_OBJECT
public:
    explicit Tf_ahorro_captura(QWidget* parent = nullptr);

    QComboBox* cmbGrupo;
    QComboBox* cmbGrupoID; // hidden, parallel to cmbGrupo
    QLabel* lblCiclo;
    ui::Grid* g;
    QPushButton* btnGuardar;
    QPushButton* btnLimpiar;
    QPushButton* btnSalir;

    enum Col { kEnrolmentColumn = 0, kNameColumn, kQuantityColumn };

public slots:
    void FormShow();
    void cargar_combo();
    void cmbGrupoChange();
    void cargar_grid();
    void gDblClickCell();
    void btnGuardarClick();
    void btnLimpiarClick();
    void btnSalirClick() { reject(); }
    void limpiar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // A group is chosen and has students; else the notice and false.
    bool hasStudents();
    // The capture's token until its outcome is known.
    db::PendingToken saveToken_;
};

extern Tf_ahorro_captura* f_ahorro_captura;
extern Tf_ahorro_captura_cantidad* f_ahorro_captura_cantidad;
