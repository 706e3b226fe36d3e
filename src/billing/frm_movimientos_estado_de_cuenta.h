#pragma once
// "Estado de Cuenta": a student's account. Loading a student either shows the
// stored ledger of every cycle in due order with its running balance, or, when
// the cycle's fee charges were not generated yet, the candidate charges of the
// cycle from the level's fee plan, which "Guardar" writes into the ledger.
// "Imprimir" previews the printed statement of the screen's cycle. The second
// page, "Genera Comedor", holds the cafeteria controls the first page keeps in
// step (matricula, name, grade, cycle, grid, totals, buttons).
#include "billing/account_statement.h"
#include "billing/cafeteria_charges.h"
#include "billing/charge_generation.h"
#include "platform/db/query.h"
#include "platform/money.h"
#include "platform/report/layout.h"
#include "platform/ui/grid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <vector>

// Ledger rows of the stored-ledger view fetched per statement.
inline constexpr int kMovementsPerPage = 200;

namespace billing {

// Feeds `grid` (the nine columns of g) with the stored ledger of `enrolment`:
// every cycle, cancelled rows left out, in the statement's order, a page at a
// time by key on `c`. Each page's key carries the running balance after the row
// it follows; a page fetched again takes it from the ledger as it is then (one
// statement more), with every row now between its key and the next page's.
// Returns the rows of the first page.
int openStatement(ui::Grid& grid, db::Connection& c, qint64 enrolment, int perPage = kMovementsPerPage);

} // namespace billing

class Tf_movimientos_estado_de_cuenta : public QDialog {
    Q_OBJECT
public:
    explicit Tf_movimientos_estado_de_cuenta(QWidget* parent = nullptr);

    enum Page { pEstadoCuenta = 0, pComedor };

    QLabel* lblTitulo;

    // Top button row.
    QPushButton *bInscripcion, *bReinscripcion, *bAlumnos, *bBajasAlum, *bCambiaCiclo;

    QTabWidget* PageControl1;

    // Page "Estado de Cuenta".
    QComboBox* Combociclo_escolar;
    QLineEdit* tmatricula;
    QPushButton* bbuscar_alumno;
    QLabel *palumno, *pgrado;
    QLabel *lbeca_colegio, *pbeca_colegio;
    QCheckBox* Checkbeca_inscripcion;
    ui::Grid* g;
    QLabel *Pcargo, *Pabono, *Psaldo;
    QPushButton *bguardar, *bactualizar, *bsalir, *blimpiar, *bnuevo, *bimprimir;

    // Page "Genera Comedor".
    QComboBox* combociclo_escolar2;
    QLineEdit* tmatricula2;
    QPushButton* bbuscar_alumno2;
    QLabel *palumno2, *pgrado2;
    ui::Grid* gcomedor;
    QLabel *pcargo2, *pabono2, *psaldo2;
    QPushButton *bguardar2, *bactualizar2, *bsalir2, *blimpiar2, *bnuevo2, *bimprimir2;

    QString matricula_alumno;                 // the student being shown
    int movementsPerPage = kMovementsPerPage; // ledger rows the view fetches per statement
    // Totals of the last printed statement.
    platform::Money totalcargo, totalabono, totalsaldo;

    // The printed statement of a student and cycle over its ledger rows (ordered
    // by ec_fecha, then idmov; cancelled rows already left out). Pure layout,
    // no database: the caller reads the rows and the title values.
    struct StatementHeader {
        QString nombre; // apellidop apellidom nombres
        QString matricula;
        QString nivel; // GRADO "GRUPO" DE NIVEL
        QString ciclo;
    };
    static report::Layout statementLayout(const StatementHeader& e, std::shared_ptr<const report::RowSource> rows,
                                          platform::Money* cargo = nullptr, platform::Money* payment = nullptr,
                                          platform::Money* balance = nullptr);

public slots:
    void FormShow();
    void Limpiar();
    void consulta_alumno();
    void generar_edocuenta();
    void showStatement(); // the stored-ledger view
    void bguardarClick();
    void genera_comedor(); // the cafeteria months of the loaded student
    void bguardar2Click();
    void bimprimirClick();
    void bsalirClick();
    void bAlumnosClick();
    void bbuscar_alumnoClick();
    void tmatriculaKeyPress(); // Enter in either page's matricula edit

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // Closing goes through the close check; a refused close keeps the screen open.
    void done(int r) override;

private:
    // The close check: true when the screen may close.
    bool canClose();
    void clearGrid(ui::Grid* grid);
    void clearTotals();
    void showTotals(platform::Money cargo, platform::Money payment, platform::Money balance);
    void refusal(const QString& text);
    QString ciclo() const { return Combociclo_escolar->currentText(); }
    void selectCycle(const QString& cycle);

    bool fromStudents_ = false;                      // opened by the student screen's request
    std::vector<billing::GeneratedCharge> cargos_;   // the candidate charges shown in g
    QString cargosDe_;                               // the matricula they were generated for
    std::vector<billing::CafeteriaMonth> cafeteria_; // the cafeteria months shown in gcomedor
    QString cafeteriaOf_;                            // the matricula they were computed for
};

extern Tf_movimientos_estado_de_cuenta* f_movimientos_estado_de_cuenta;
