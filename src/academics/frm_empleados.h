#pragma once
// The staff record: administrative staff, teachers and tutors of the school,
// listed with a "contains" filter, added and changed under the type, fee-paid
// and hours rules (academics/employee_rules.h). Nothing is deleted: an
// employee leaves through the status "BAJA". A loaded employee also shows the
// groups of the session cycle, the service sheet and, when fee-paid, the fiscal
// data (academics/employee_record.h); the CURP look-up and a teacher's
// mailbox go to the web panel.
#include "academics/employee_record.h"
#include "academics/employee_rules.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

class QHBoxLayout;
class QVBoxLayout;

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
    reports::RadioGroup* rdTipo; // "1.- Administrativo", "2.- Maestro", "3.- Tutor"
    QCheckBox* chkHonorarios;
    QLineEdit *tClave, *tNombre, *tPaterno, *tMaterno, *tRfc, *tCurp, *tImss, *tIdChecador;
    QComboBox* cmbStatus; // "ALTA", "BAJA"
    QDateEdit *fechaIngreso, *fechaBaja;
    QLabel* lblFechaBaja;
    QPushButton* btnBuscar; // "...": CURP look-up
    QLineEdit *tHoras, *tCosto;
    QLabel* lblClave;
    QComboBox* cmbClave; // schedule names; no choice = none
    // Mailbox (read-only user and password)
    QLineEdit *tCorreo, *tPassword;
    QLabel *lblDominio, *lblCorreo;
    QPushButton* btnCorreo; // "Crear"
    QWidget* pnlEspera;     // "Mensaje de espera" of the CURP look-up
    // "Datos Personales"
    QPlainTextEdit* tDireccion;
    QLineEdit *tCP, *tMunicipio, *tTel, *tCel, *tEmail, *tEdoCivil, *tTipoSangre, *tOcupacion;
    QComboBox *cmbEdo, *cmbSexo;
    QDateEdit* FechaNac;
    QPlainTextEdit* tObservaciones;
    // "Grupos"
    QListWidget* lstGrupos;
    // "Hoja de servicio": "Datos de Estudio", "Historial de Servicio", "Consulta General"
    QTabWidget* pcHoja;
    QLineEdit *tProfesionH, *tEgresadoH, *tCedulaH;
    QPlainTextEdit* tEstudiosH;
    QLabel* lblIdEvento; // hidden: event id, empty for a new event
    QDateEdit* fecha_registroH;
    QComboBox *cmbCicloH, *cmbActividadH;
    QPlainTextEdit* tDetalleH;
    QPushButton *btnGuardarHistorial, *btnLimpiarHistorial;
    ui::Grid* gHist;
    // "Datos fiscales"
    QLabel* lblIdFiscal; // hidden: the fiscal row's id
    QLineEdit *tNombref, *tRFCf, *tCallef, *tIntf, *tExtf, *tColf, *tcpf, *tEstadof, *tMunicipiof, *tPaisf;
    QPushButton *btnGuardarFiscal, *btnLimpiarFiscal;
    QLabel* lblTipoGuardado;   // hidden: type index as loaded
    QLabel* lblStatusGuardado; // hidden: "ALTA"/"BAJA" as loaded
    QPushButton *btnGuardar, *btnActualizar, *btnLimpiar, *bimprimir, *btnSalir;

    QString id_empleado_privada;

    // The screen's values as a record.
    academics::employees::Employee details() const;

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
    void habilitar_tabs(bool fiscal);
    void deshabilitar_tabs();
    // Fiscal data, service sheet, groups, web panel.
    void btnGuardarFiscalClick();
    void btnLimpiarFiscalClick() { limpiar_datos_fiscales(); }
    void btnGuardarHistorialClick();
    void btnLimpiarHistorialClick() { limpiar_historial_servicio(); }
    void gHistDblClickCell();
    void btnBuscarClick();
    void btnCorreoClick();
    void llenar_datos_fiscales();
    void carga_grid_historial();
    void cabecera_historial();
    void verifica_grupos();
    void cargar_ciclos();
    void limpiar_datos_fiscales();
    void limpiar_hoja_servicio();
    void limpiar_historial_servicio();
    void limpiar_datos_estudio();
    void limpiar_grupos();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // The constructor's parts, in the order the controls are made (the tab order follows it).
    void buildList(QHBoxLayout* body);
    void buildEmployeeData();
    void buildPersonalData();
    void buildGroups();
    void buildServiceSheet();
    void buildFiscalData();
    void construyePie(QVBoxLayout* v);
    void connectSignals();
    void display(const academics::employees::Rejection& r);
    int tipo() const;
    void showMailbox(int kind, bool mail, const QString& user, const QString& password, const QString& rfc);
    // The loaded events in grid order: the pick reads the stored date, not the cell text.
    std::vector<academics::employees::Event> events_;
    db::PendingToken serviceToken_; // a new service-sheet entry's, until its save is known
};

extern Tf_empleados* f_empleados;
