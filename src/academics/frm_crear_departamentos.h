#pragma once
// Departments of the school group (group database). The search dialog loads a
// department by writing into edDescripcion and the hidden Edit3.
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Tf_crear_departamentos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_crear_departamentos(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* edDescripcion;
    QLineEdit* Edit3;          // hidden id of the department on screen
    QPushButton* btnBuscar;
    QPushButton* btnAltas;
    QPushButton* btnBajas;
    QPushButton* btnActualizar;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;
    QPushButton* btnSalir;

    // What the search dialog does with a chosen row.
    void elige(const QString& id, const QString& descripcion);

public slots:
    void FormShow();
    void limpiar();
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();
    void btnImprimirClick();
    void btnBuscarClick();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Tf_crear_departamentos* f_crear_departamentos;
