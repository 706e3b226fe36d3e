#pragma once
// Teacher effectiveness: the final subject grades captured in the groups the
// teacher is assigned to in the current cycle, line by line or averaged by
// group, level or subject, with the general average; printed from the grid.
#include "platform/ui/grid.h"
#include "reportkit/report_form.h"
#include <QLineEdit>

class Tform_rep_acad_efecmae : public reports::ReportForm {
    Q_OBJECT
public:
    explicit Tform_rep_acad_efecmae(QWidget* parent = nullptr);

    QLineEdit* edBusqueda;
    QLineEdit* edBusquedaID;
    QPushButton* btnBuscar;
    QRadioButton* RadioButton1; // Grupo
    QRadioButton* RadioButton2; // Nivel
    QRadioButton* RadioButton3; // Materia
    QRadioButton* RadioButton4; // Ninguno
    QPushButton* bactualizar;
    ui::Grid* AdvStringGrid1;
    QLineEdit* Edit1; // Promedio Gral.
    QPushButton* btnLimpiar;
    QString clave_maestro;
    int indice = 1;

public slots:
    void FormShow() override;
    void limpiar();
    void btnBuscarClick();
    void RadioButtonClick();
    void bactualizarClick();
    void btnImprimirClick();

private:
    void resetGrid();
};

extern Tform_rep_acad_efecmae* form_rep_acad_efecmae;
