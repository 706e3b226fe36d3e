#pragma once
// Menu privileges and catalogue rights of one user: the main menu as a tree of
// check boxes, ticked as the main window enables it, saved by replacing
// everything stored for the user.
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

class Tf_privilegios_usuarios : public QDialog {
    Q_OBJECT
public:
    explicit Tf_privilegios_usuarios(QWidget* parent = nullptr);

    ui::Grid* gridBusqueda;
    QLineEdit* Edit2; // search text
    QLineEdit* Edit1; // hidden: the chosen user's id
    QLabel *Label4, *Label6;
    QTreeWidget* check2;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox3;
    QPushButton *AdvSmoothButton4, *AdvSmoothButton1, *btnAltas, *btnLimpiar, *btnSalir;

    // The tree's nodes in display order, each with its menu-table index.
    QList<QTreeWidgetItem*> nodes() const;

public slots:
    void FormShow();
    void Edit1Change();
    void Edit2Change();
    void gridBusquedaDblClick(int col, int row);
    void btnAltasClick();
    void btnLimpiarClick();
    void btnSalirClick();
    void AdvSmoothButton1Click();
    void AdvSmoothButton4Click();

public:
    void limpiar();
    void recargarGrid();
    void Usuarios();
    void VerificaMenu();

protected:
    void showEvent(QShowEvent* e) override;

private slots:
    void check2ItemChanged(QTreeWidgetItem* item, int column);

private:
    void markAll(bool on);
};

extern Tf_privilegios_usuarios* f_privilegios_usuarios;
