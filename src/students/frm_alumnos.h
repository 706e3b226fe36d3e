#pragma once
// The student form: one student's record on seven pages ("Datos Personales",
// "Datos del  Padre de Familia", "Más Datos", "Documentación", "Bitácora de
// Eventos", "Información Clínica", "Ahorros"), in new mode (a proposed
// matricula, nothing stored yet) or loaded mode (a stored student). It picks
// students, groups (under the age rule), families and fiscal customers through
// the other forms' request words, loads a stored student into every page and
// clears each page. Field rules fire only on a person's change.
// frm_alumnos.cpp holds the form's frame, modes, saves and load; each page has
// a file of its own (frm_alumnos_<page>.cpp: its building, clearing and rules).
#include "platform/db/save_token.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace students {
struct Rejection;
}

namespace ui {
class Grid;
}
namespace students::events {
struct Filter;
}

class Tf_alumnos : public QDialog {
    Q_OBJECT
public:
    explicit Tf_alumnos(QWidget* parent = nullptr);

    // Page indexes of pagealumnos.
    enum Page { pPersonales = 0, pPadre, pMasDatos, pDocumentacion, pBitacora, pClinica, pAhorros };

    QLabel* lblTitulo;
    QTabWidget* pagealumnos;

    // "Datos Personales"
    QLineEdit *tmatricula, *tapellidop, *tapellidom, *tnombre;
    QComboBox *ComboSexo, *Combodia, *Combomes, *Comboano, *Combociudad_nacimiento;
    QLineEdit* tcurp;
    QPushButton* btnBuscar;
    QWidget* JvCaptionPanel1; // "Mensaje de espera", shown during the CURP look-up
    QLineEdit *tgrupo, *tgrado, *tnivel;
    QPushButton* bbuscar_grupo;
    QComboBox *Combociclo_escolar, *Combociclo_reinscripcion, *Combotipo_inscripcion, *ComboEstatus;
    QDateEdit *Datealumnos, *Datereinscripcion;
    QLabel* lreinscripcion;
    QLineEdit* tfolio_reloj_checador;
    QPushButton* bbuscar_alumno;
    QComboBox* Combobeca;
    QLineEdit* tdescuento_beca;
    QComboBox* Comboautoriza;
    QLineEdit* tdescuento_empresa;
    QPlainTextEdit* Memodescripcion;
    QCheckBox* Checkbeca_inscripcion;
    QLineEdit *treferencia, *treferencia_antigua, *treferencia_libros, *treferencia_uniformes;

    // "Datos del  Padre de Familia"
    QLineEdit* tid_padre;
    QPushButton *bbuscar, *bllama_padre;
    QLineEdit *tnombrep, *tdomiciliop, *ttelp, *tcelp, *tnombrem, *tdomiciliom, *ttelm, *tcelm, *tcorreop, *tcorreom;
    QLineEdit *thermanos, *TPass;

    // "Más Datos"
    QCheckBox *checkestancia, *CheckComedor;
    QComboBox* combodias_recargos;
    QPushButton* bautorizar_Recargos;
    QLineEdit* tescuela_procedencia;
    QComboBox* Comboescuela_publica;
    QLineEdit* tpromedio_anterior;
    QLineEdit* tcorreo;
    QLabel* Ldominio;
    QLineEdit* tpassword;
    QPushButton* bcrear_correo;
    QLabel* lcorreo_mensaje;
    QComboBox* Combofactura;
    QLineEdit* tcliente_fiscal;
    QLabel* lcliente_fiscal;
    QPushButton *bbuscar_cliente_fiscal, *bllama_cliente_fiscal;
    QLineEdit* tPassFact;

    // "Documentación"
    QListWidget *ListBox1, *ListBox2;
    QPushButton *benviar, *bregresar;
    QPlainTextEdit* Memoobservaciones;

    // "Bitácora de Eventos"
    ui::Grid* gbitacora;
    QComboBox* Comboevento;
    QDateEdit *datedesde, *Datehasta;
    QPushButton* AdvSmoothButton1; // "Añadir Evento"

    // "Información Clínica" (two sub-pages; columns in students/clinical_history.h)
    QTabWidget* pageclinica;
    QLineEdit *tllamar_a, *tparentesco, *ttelefonos, *totro, *ttipo_sangre, *tespecifique, *tespecifique2, *totros3;
    QCheckBox *Chimss, *Chissste, *Chssa, *Chseg_popular, *Chotro, *Chgastos_particular, *Chasma, *Chvaricela,
        *chrubeola, *Chsarampion, *Chpaperas, *Chotro2, *chpadre, *Chmadre, *Chhermano, *Chhermana, *Chabuelo,
        *Chabuela, *Chninguno;
    QRadioButton *rbalergias, *rbalergias_no, *rbvacunas_si, *rbvacunas_no;
    QPlainTextEdit *Memoenfermedades, *Memooperaciones, *Memoobservaciones_medicas;
    QComboBox *csangrado, *cabdominales, *cespalda, *cbrazo, *cpecho, *Cadormecimiento, *cdesmayos, *ccansancio,
        *ccancer, *Cdiabetes, *Chipertension, *Ccolesterol, *Ctiroides, *crenales;

    // "Ahorros"
    QCheckBox* checkahorro;
    QComboBox* Comboahorro;
    QLineEdit *tahorroclabe, *ttitular_cuenta;

    // Button bar.
    QPushButton *bguardar, *bactualizar, *bsalir, *AdvSmoothButton4, *bnuevo, *bimprimir;

    // Request word while another form is shown ("grupo", "alumnos",
    // "alumnos_reg", "busqueda_fiscal", "cliente_fiscal", "genera_edo_cuenta");
    // cleared as soon as that form's modal show returns.
    QString modulo;
    QString matricula_alumno;   // the loaded (or proposed) student
    QString id_grupo;           // the record's group; answered by the group search
    QString id_grupook;         // the group confirmed by the group pick
    QString id_grado, id_nivel; // the record's grade and level
    QString id_padres;          // family answered by the family search and form
    QString id_fiscal;          // the record's fiscal customer; answered by its search

    // The age rule of the level levelId for the birth date of the three lists:
    // refused shows "El alumno no puede inscribirse ya que no cuenta con la edad
    // requerida" (title "Alumnos") on page 0 and returns false. The group pick
    // and the saves ask it. A date the calendar lacks throws std::invalid_argument.
    bool checkAge(int levelId);

public slots:
    void FormShow();
    void consulta_alumno(const QString& enrolment);
    void consulta_papa(const QString& id);

    void bbuscar_alumnoClick();
    void bbuscarClick();
    void bbuscar_grupoClick();
    void bnuevoClick();
    void bsalirClick();
    void bguardarClick();      // the new-student save
    void bactualizarClick();   // the student update
    void bimprimirClick();     // the student sheet
    void btnBuscarClick();     // the CURP look-up
    void bcrear_correoClick(); // the mailbox creation
    void AdvSmoothButton4Click();

    void CombobecaChange();
    void ComboautorizaChange();
    void Combotipo_inscripcionChange();
    void Combociclo_reinscripcionChange();
    void Combociudad_nacimientoChange();
    void tcurpExit();
    void checkahorroClick();
    void bautorizar_RecargosClick();

    void tmatriculaKeyPress();      // Enter
    void tid_padreKeyPress();       // Enter
    void tcliente_fiscalKeyPress(); // Enter, also in tPassFact
    void tcliente_fiscalChange();
    void CombofacturaChange();
    void bllama_padreClick();
    void bbuscar_cliente_fiscalClick();
    void bllama_cliente_fiscalClick();

    void llenadocumentos();
    void enviadocumento();
    void regresadocumento();
    void bregresarClick();

    void activabotones();
    void desactivabotones();
    void creamatricula();
    void creadatosgenerales();
    void generacorreo();
    // The clinical page: loads the student's answers (a notice when there are
    // none) and gives the 46 values to store, in column order.
    void historial_clinico(const QString& enrolment);
    // Stores the clinical page as the student's one row (created or replaced).
    void inserta_actualiza_HClinico(const QString& enrolment);
    QStringList clinicalAnswers() const;

    // The event-log page: every event of matricula_alumno, by type, by date.
    void llenabitacora();
    void ComboeventoChange();
    void consultabitacorafechas();
    void AdvSmoothButton1Click();

    void limpiatab1();
    void limpiatab2();
    void limpiatab3();
    void limpiatab4();
    void limpiatab5();
    void limpiatab6();
    void limpiatab7();

protected:
    void showEvent(QShowEvent* e) override;

private:
    db::PendingToken saveToken_; // a new student's, until its save is known
    void buildPersonal(QWidget* w);
    void buildParent(QWidget* w);
    void buildMoreData(QWidget* w);
    void buildDocumentation(QWidget* w);
    void buildSavings(QWidget* w);
    void buildClinic(QWidget* w);
    void buildEventLog(QWidget* w);
    void showEvents(const students::events::Filter& f);
    void connectSignals();
    // The birth years up to the working date's year (rebuilt when it changes).
    void fillYears();
    // Shows a refusal (title "Alumnos", error icon) on a page, focusing a control.
    void refuse(const QString& content, int currentPage, QWidget* focus);
    // A refusal of the save rules, shown as refuse() does.
    void showRejection(const students::Rejection& r);
    void documentButtons();
    int yearList_ = 0;
};

extern Tf_alumnos* f_alumnos;

namespace students {

// Colours an edit or list white (editable) or silver (locked).
void colourField(QWidget* w, bool blank);

} // namespace students
