#pragma once
// The documents catalogue: the documents each level requires of its students.
// A new document takes the id proposed when the screen was cleared.
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_alum_doctos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_alum_doctos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit *tcodigo, *tdescripcion;
    QComboBox* comboniveles;
    ui::Grid* grid1;
    QPushButton *bguardar, *bactualizar, *bbajas, *blimpiar, *bsalir, *bimprimir;

public slots:
    void FormShow();
    void limpiardoctos();
    void creafolio();
    void grid1DblClick();
    void tdescripcionKeyUp();
    void bguardarClick();
    void bactualizarClick();
    void bbajasClick();
    void blimpiarClick();
    void bsalirClick();
    void bimprimirClick();
    void activabotones();
    void desactivabotones();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool validate();
    void refuseDuplicate();
};

extern Tf_alum_doctos* f_alum_doctos;
