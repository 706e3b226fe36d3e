#pragma once
// Job positions of the school group (group database), listed on the form's
// own grid; a double click loads one for change or delete.
#include "platform/ui/grid.h"
#include "students/catalog_screen.h"
#include <QLineEdit>

class Tfrm_puestos : public students::CatalogScreen {
    Q_OBJECT
public:
    explicit Tfrm_puestos(QWidget* parent = nullptr);

    QLineEdit* Edit1; // position
    QLineEdit* Edit2; // filter
    QLineEdit* Edit3; // hidden id of the position on screen
    ui::Grid* gridBusqueda;
    QPushButton* btnLimpiar;
    QPushButton* btnImprimir;

public slots:
    void FormShow() override;
    void limpiar();
    void cargaGrid();
    void Edit2Change();
    void gridBusquedaDblClick();
    void btnImprimirClick();

protected:
    bool checks(bool adding) override;
    std::optional<QString> write(students::CatalogWrite w) override;
    void afterWrite(students::CatalogWrite) override;
};

extern Tfrm_puestos* frm_puestos;
