#pragma once
// Special authorizations per user (table permisos), read and written by the
// user's id, so the screen and permiso_bancos always speak of the same row.
#include "platform/db/query.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

class TF_Autorizaciones : public QDialog {
    Q_OBJECT
public:
    explicit TF_Autorizaciones(QWidget* parent = nullptr);

    QLineEdit* txtBuscar;
    QPushButton *AdvSmoothToggleButton5, *btnEditar;
    QCheckBox *CheckBajas, *CheckBancos, *CheckEspeciales, *checkrecibos;
    ui::Grid* g;

public slots:
    void FormShow();
    void txtBuscarKeyUp();
    void gClick();
    void btnEditarClick();
    void AdvSmoothToggleButton5Click();

public:
    void cabeceras();
    void cargaGrid();
    void guardar();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fill(db::Query& q);
    void enableBoxes(bool on);
    int row_ = -1; // the chosen grid row
};

extern TF_Autorizaciones* F_Autorizaciones;
