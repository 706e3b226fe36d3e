#pragma once
// The staff record: administrative staff, teachers and tutors of the school,
// listed with a "contains" filter, added and changed under the type, fee-paid
// and hours rules (academics/reglas_empleado.h). Nothing is deleted: an
// employee leaves through the status "BAJA".
#include "academics/reglas_empleado.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace reports {
class RadioGroup;
}

class Tf_empleados : public QDialog {
    Q_OBJECT
public:
    explicit Tf_empleados(QWidget* parent = nullptr);

    QLabel* lblTitulo;
    QLineEdit* tFiltro;
    ui::Grid* g;
    QTabWidget* pcDatos;
    QLabel* lblAnuncio;
    // "Datos Empleado"
    reports::RadioGroup* rdTipo;   // "1.- Administrativo", "2.- Maestro", "3.- Tutor"
    QCheckBox* chkHonorarios;
    QLineEdit *tClave, *tNombre, *tPaterno, *tMaterno, *tRfc, *tCurp, *tImss, *tIdChecador;
    QComboBox* cmbStatus;          // "ALTA", "BAJA"
    QDateEdit *fechaIngreso, *fechaBaja;
    QLabel* lblFechaBaja;
    QLineEdit *tHoras, *tCosto, *tCedula;
    QLabel* lblClave;
    QComboBox* cmbClave;           // schedule names; no choice = none
    // "Datos Personales"
    QPlainTextEdit* tDireccion;
    QLineEdit *tCP, *tMunicipio, *tTel, *tCel, *tEmail, *tEdoCivil, *tTipoSangre, *tOcupacion;
    QComboBox *cmbEdo, *cmbSexo;
    QDateEdit* FechaNac;
    QPlainTextEdit* tObservaciones;
    // "Hoja de servicio" study data
    QLineEdit *tProfesion, *tEgresado, *tEstudios;
    QLabel* lblTipoGuardado;       // hidden: type index as loaded
    QLabel* lblStatusGuardado;     // hidden: "ALTA"/"BAJA" as loaded
    QPushButton *btnGuardar, *btnActualizar, *btnLimpiar, *bimprimir, *btnSalir;

    QString id_empleado_privada;

    // The screen's values as a record.
    empleados::Empleado datos() const;

public slots:
    void FormShow();
    void limpiar();
    void cargar_empleados();
    void llenar_datos(const QString& id);
    void llenaCombo();
    void gDblClickCell();
    void tFiltroChange();
    void rdTipoClick(int index);
    void chkHonorariosClick();
    void cmbStatusChange();
    void tHorasExit();
    void tCostoExit();
    void btnGuardarClick();
    void btnActualizarClick();
    void btnLimpiarClick() { limpiar(); }
    void bimprimirClick();
    void habilitar_tabs(bool fiscales);
    void deshabilitar_tabs();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void muestra(const empleados::Rechazo& r);
    int tipo() const;
};

extern Tf_empleados* f_empleados;
