#pragma once
// The base of every report screen and its print flow.
//
// A report screen derives from ReportForm (title strip, filter panel,
// "Imprimir" and "Salir", optional waiting panel; FormShow() on each showing),
// adds its filters with addFilter() in form order, resets them in FormShow(),
// and writes its "Imprimir" handler with one PrintRun:
//
//     reports::PrintRun run(*this);
//     if (!run.check(cmbTipo->currentIndex() >= 0, cmbTipo, "Seleccione ...", "Reportes ...")) return;
//     db::Query& q = run.statement(dm->q1, "SELECT ... WHERE x = :x");
//     q.param(":x", value);
//     if (!run.open(q)) return;        // "No existen datos para imprimir." / "Atención"
//     run.preview(layout);             // returns when the preview is closed
//
// The run closes every query it used, and hides the waiting panel, when it
// goes out of scope, whatever the way out (a database error included).
#include "platform/db/query.h"
#include "platform/report/engine.h"
#include "platform/report/render.h"
#include "platform/report/row_source.h"
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

namespace ui {
class Grid;
}

namespace reports {

inline const QString kNoData = QStringLiteral("No existen datos para imprimir.");
inline const QString kAttention = QStringLiteral("Atención");
inline const QString kWaitTitle = QStringLiteral("Mensaje de Espera..");
inline const QString kWaitText = QStringLiteral("Preparando Reporte.... Favor de esperar.....");

class ReportForm : public QDialog {
    Q_OBJECT
public:
    // instanceName: the form's objectName ("f_reporte_nivel"); caption: the
    // window title; strip: the title strip's caption ("   Reporte de Grupos").
    ReportForm(const QString& instanceName, const QString& caption, const QString& strip, QWidget* parent = nullptr);

    QLabel* Shader1;               // title strip
    QWidget* panelFiltros;         // the filter panel
    QPushButton* btnImprimir;      // objectName may be changed to the report's own
    QPushButton* btnSalir;         // closes the form; hidden where a report has none
    QFrame* panelEspera = nullptr; // the waiting panel, once addWaitingPanel() made it
    QLabel* lblEspera = nullptr;

    // A row of the filter panel: its caption (none when empty) and its control.
    // Returns the caption label, nullptr without caption.
    QLabel* addFilter(const QString& caption, QWidget* control);
    // A control that spans the filter panel's width (a radio group, a text).
    void addFilterRow(QWidget* control);
    // What comes under the filters and above the buttons (an on-screen grid).
    QVBoxLayout* body() { return body_; }
    // Gives the form the waiting panel, hidden until a print shows it.
    void addWaitingPanel();
    void setWaiting(bool on);
    bool waiting() const { return panelEspera && !panelEspera->isHidden(); }

public slots:
    // Resets the filters and fills the lists; runs on every showing.
    virtual void FormShow() { }
    void btnSalirClick() { reject(); }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QGridLayout* filters_;
    QVBoxLayout* body_;
};

// What the print flow says when the master statement returns no row.
struct EmptyResult {
    QString text = kNoData;
    QString title = kAttention;
    bool plainNotice = false; // a notice without title or icon instead of an error box
    QWidget* focus = nullptr; // gets the focus after the message
    static EmptyResult notice(const QString& text);
    static EmptyResult focusing(QWidget* control);
};

class PrintRun {
public:
    explicit PrintRun(ReportForm& form);
    ~PrintRun();
    PrintRun(const PrintRun&) = delete;
    PrintRun& operator=(const PrintRun&) = delete;

    // A filter check: when !ok, an error box (message, title), the focus to
    // the control, and false.
    bool check(bool ok, QWidget* control, const QString& message, const QString& title);
    // Clears the query and sets its whole statement; bind with param().
    db::Query& statement(db::Query& q, const QString& sql);
    // A query the run closes at its end (children, totals, look-ups).
    db::Query& use(db::Query& q);
    // Opens the master statement; with no row: the message, the query closed, false.
    bool open(db::Query& q, const EmptyResult& empty = {});
    // Shows the report in the print preview (the waiting panel meanwhile,
    // where the form has one) as soon as its first page is laid out, the rest
    // laid out while the preview is open; returns when the preview is closed.
    void preview(const report::Layout& layout, report::Zoom zoom = report::Zoom::pageWidth());
    // A composite report: the layouts one after another in one preview.
    void preview(const std::vector<const report::Layout*>& layouts, report::Zoom zoom = report::Zoom::pageWidth());
    // Closes the queries now (the destructor does it otherwise).
    void finish();

private:
    ReportForm& form_;
    std::vector<db::Query*> queries_;
};

// A radio group: a captioned box of exclusive choices. itemIndex() -1 is no
// choice. clicked() is a person's choice only; setItemIndex() emits nothing.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& objectName, const QString& caption, const QStringList& items, QWidget* parent = nullptr);
    int itemIndex() const;
    void setItemIndex(int index); // -1 takes the choice away
    QRadioButton* button(int index) const { return buttons_.at(size_t(index)); }
    int count() const { return int(buttons_.size()); }

signals:
    void clicked(int index);

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

// A pick-only drop-down: the user can only choose an item; typed keys are
// discarded (Tab and the keys that open the list still work). The placeholder
// shows while no item is chosen (currentIndex() -1). Listen to activated().
void pickOnly(QComboBox* list, const QString& placeholder = QString());
// Back to the placeholder, without change signals.
void clearChoice(QComboBox* list);
// Replaces the items, without change signals; nothing chosen afterwards.
void setItems(QComboBox* list, const QStringList& items);
// The texts of one column of a statement's rows, in order (the query closed after).
QStringList columnTexts(db::Query& q, const QString& sql, const QString& column);

// A date picker of a dated list, set to today by today().
QDateEdit* datePicker(const QString& objectName, QWidget* parent = nullptr);
void today(QDateEdit* picker);

// The cycle list of the previous-cycle rule: the placeholder "SELECCIONA UN
// CICLO", then every cycle of cat_ciclos read on `q4` in descending order;
// the placeholder is chosen.
void fillCycleList(QComboBox* list, db::Query& q4);
// "Imprimir" under the previous-cycle rule: the chosen cycle and the one
// before it; false after the refusal (error box titled `title`, focus to the list).
bool cycleAndPrevious(QComboBox* list, const QString& title, QString* cycle, QString* previous);

// The rows of a grid-fed report: every data row of the grid (the title row
// left out), column i named columns[i]; cells are never NULL.
std::shared_ptr<report::Table> gridRows(const ui::Grid& grid, const QStringList& columns);

} // namespace reports
