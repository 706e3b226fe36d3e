#pragma once
// The reconciliation screen: the school's pending statement lines, their
// classification on "Conciliar" (bank/reconciliation.h) with the campus deposits
// saved at once (bank/service_deposits.h), the fee deposits turned into
// receipts on "Guardar Recibos" (bank/fee_deposits.h), and the concept
// correction of a pending line (bank/concept_correction.h).
#include "bank/deposit_lines.h"
#include "bank/reconciliation.h"
#include "bank/service_deposits.h"
#include "platform/ui/grid.h"
#include "platform/ui/grid_pages.h"
#include "platform/ui/working.h"
#include <QDialog>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <map>
#include <set>

class TF_Conciliacion : public QDialog {
    Q_OBJECT
public:
    explicit TF_Conciliacion(QWidget* parent = nullptr);

    // Columns of the pending grid GridMovto.
    enum ColMovto {
        kMovementNo = 0,
        kMovementAccount,
        kMovementDate,
        kMovementTime,
        kMovementBranch,
        kMovementCode,
        kMovementDescription,
        kChargeCharge,
        kMovementCredit,
        kMovementBalance,
        kMovementReference,
        kChargeConcept,
        kMovementActive
    };
    // Columns of the classified grids (the 14th, unheaded, is the done mark).
    enum ColConcil {
        kNo = 0,
        kReconciledAccount,
        kReconciledDate,
        kReconciledTime,
        kReconciledBranch,
        kReconciledCode,
        kReconciledDescription,
        kReconciledCredit,
        kReconciledReference,
        kReconciledBankRef,
        kReconciledEnrolment,
        kReconciledStudent,
        kActiveStatus,
        kReconciledDone
    };

    QPushButton* btnconciliar;
    QPushButton* btnguardar2;
    QPushButton* btnlimpiar;
    QPushButton* btnsalir;
    QLabel *lrecibos, *lahorros, *lvotos, *lcafeteria;
    QFrame *Shape1, *Shape2, *Shape3, *Shape4;
    QLabel* Lcuenta;
    QTabWidget* pager;
    ui::Grid* GridMovto;
    ui::Grid* gridconcil;
    ui::Grid* gridconcil2;
    ui::Grid* gridrecibos;
    QLabel *lrecibo, *lmatricula, *lalumno, *ltotal;
    ui::Grid *gridahorros, *gridvotos, *gridcafeteria, *gridlibros, *griduniformes;
    QLabel *lsaldo_ahorros, *lsaldo_votos, *lsaldo_cafeteria, *Lsaldo_libros, *lsaldo_uniformes;
    // Concept correction and reference search.
    QFrame* CurvyPanel1;
    QLineEdit* CurvyEdit1;
    QPlainTextEdit* CurvyMemo1;
    QLineEdit* CurvyEdit2;
    QPushButton* btnvalidar;
    QPushButton* BitBtn1;
    QPushButton* AdvSmoothButton1;
    QFrame* CurvyPanel2;
    QRadioButton *rbnormal, *rbuniformes, *rblibros;

    // The lines of the showing classified by the last "Conciliar" (read then, a
    // page at a time, as the list of the showing: its account, its ids).
    const std::vector<bank::PendingLine>& pending() const { return pending_; }
    int linesPerPage = 500; // pending lines the grid fetches per statement

public slots:
    void FormShow();
    void btnconciliarClick();
    void btnguardar2Click();
    void conciliar_v3();
    void btnlimpiarClick();
    void btnsalirClick();
    void guardarahorros();
    void guardarvotos();
    void guardarlibros();
    void guardaruniformes();
    void guardarcafeteria();
    void GridMovtoDblClickCell(int col, int row);
    void GridMovtoKeyPress();
    void CurvyEdit1KeyPress(int key);
    void AdvSmoothButton1Click();
    void rbnormalClick();
    void rbuniformesClick();
    void rblibrosClick();
    void btnValidarClick();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    struct Page {
        ui::Grid* grid = nullptr;
        std::vector<bank::LineToReconcile> lines;
    };
    void clearClassified();
    void addClassified(ui::Grid* g, const QStringList& gridCells, bool rightAligned);
    void saveService(bank::Service service, Page& p, QLabel* total, const QString& content, const QColor& color,
                     const QString& movement, const QString& name);
    void openCorrection(bool withConcept);
    void findReference(QRadioButton* rb, const QString& column);
    int showLedger(qint64 enrolment); // rows shown
    int currentRow() const;
    // Reads the lines of the showing into pending_, once per showing; the
    // working indicator, when given, goes up to `share` thousandths meanwhile.
    void readPending(ui::Working* working = nullptr, int share = 0);
    ui::Working* working_ = nullptr; // the indicator of the "Conciliar" under way
    // Classified grids filled since their page was last shown: their columns
    // are fitted to their texts when it is (sizePage).
    std::set<ui::Grid*> unsized_;
    void sizePage(int index);
    std::vector<bank::PendingLine> pending_;
    bool read_ = false;
    QString accountList_; // the account the grid lists (empty: none)
    qint64 limit_ = 0;    // the highest line id when the list was shown
    // Ids of the lines "Conciliar" took, drawn red wherever their row is fetched.
    std::set<qint64> marked_;
    // One page of GridMovto after key `from` (asked again: every line up to
    // key `until`); after "Conciliar" it shows the lines it classified.
    bool linesPage(const QVariant& from, const QVariant& until, std::vector<ui::FetchedRow>& out, QVariant& next);
    QHash<qint64, qsizetype> position_; // the place of each line of pending_, by id
    Page receipts_, savings_, votes_, cafeteria_, books_, uniforms_;
    std::vector<QString> students_;     // names of the fee rows
    std::map<QString, QString> tokens_; // the money-save token of each fee group, by its reference
    // The token of each campus save whose outcome is not known yet, by its service and lines.
    std::map<QString, QString> serviceTokens_;
    bool lostService_ = false; // a campus save of this "Conciliar" lost the connection
};

extern TF_Conciliacion* F_Conciliacion;
