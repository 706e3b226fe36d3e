#pragma once
// The fiscal customers catalogue: adds, changes and deletes the customers that
// families invoice to. Opened from the menu as a plain catalogue, and by the
// student form (its modulo "cliente_fiscal"), which a successful save answers
// with the customer's RFC before the catalogue closes.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_catalogo_fiscal : public QDialog {
    Q_OBJECT
public:
    explicit Tf_catalogo_fiscal(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit *tnombre, *tRFC, *tCalle, *tInt, *tExt, *tCol, *tcp, *tPais;
    QComboBox *cmbEdo, *cmbMuni;
    QPushButton *btnGuardar, *btnEliminar, *btnActualizar, *btnLimpiar, *bimprimir, *btnSalir, *btnBuscar;

    QString id_fiscal;    // the loaded customer; empty when none
    QString id_municipio; // the municipality found at the last save

public slots:
    void FormShow();
    void limpiar();
    void llenar_estado();
    void llenar_datos();
    void cmbEdoChange();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnEliminarClick();
    void btnLimpiarClick();
    void bimprimirClick();
    void btnSalirClick();
    void btnBuscarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool validate();
    // Fills the municipality list of the state shown after its prompt.
    void fillMunicipalities();
    // In "cliente_fiscal" mode: the RFC to the student form, "correcto", close.
    void answerStudents();
};

extern Tf_catalogo_fiscal* f_catalogo_fiscal;
