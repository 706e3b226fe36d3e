#pragma once
// Pieces the campus service screens share: named controls, the header band,
// the group list of active grades and levels, and the amount dialog that
// writes one cell of its caller's grid.
#include "platform/db/query.h"
#include "platform/db/save_token.h"
#include "platform/ui/grid.h"
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

namespace bank::campus {

QPushButton* button(QWidget* parent, const char* name, const QString& text);
QLabel* label(QWidget* parent, const char* name, const QString& text = QString());
// The coloured strip at the top of a screen.
QLabel* band(QWidget* parent, const QString& text);
ui::Grid* gridWidget(QWidget* parent, const char* name, const QStringList& headers, const std::vector<int>& widths);

// Every group of an active grade of an active level (the group's own status
// not tested), in database order: the caption list and the hidden id list,
// each headed by "SELECCIONAR". Fills without change signals.
void loadGroups(db::Query& q, QComboBox* groups, QComboBox* ids);

// The SQL of a group caption over grupos `gr`, grados `gd`, niveles `nv`.
inline const QString kGroupCaption =
    QStringLiteral("CONCAT_WS(' ', NULLIF(gd.descripcion, ''), NULLIF(gr.grupo, ''), NULLIF(nv.descripcion, ''))");

// A capture saved under its token (saveSavings, saveVotes): true when it is
// stored, now or by an earlier press. A capture not stored after a lost
// connection, or of unknown outcome, is told under `title` and false: the
// screen keeps its token, so the next press stores it once.
bool storedOrTold(db::SaveOutcome::State s, const QString& title = QString());

// The amount dialog: one edit `tCantidad` taking digits and one point, up to
// what DECIMAL(12,2) holds. Enter (or, with anyKeyCommits, any other key)
// commits: `commit` gets the text and returns whether the dialog may close.
class AmountDialog : public QDialog {
    Q_OBJECT
public:
    AmountDialog(const QString& objectName, const QString& caption, bool anyKeyCommits, QWidget* parent = nullptr);
    QLineEdit* tCantidad;
    std::function<bool(const QString&)> commit;
    // The committing key's work, also for tests.
    void tCantidadKeyPress();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool anyKey_;
};

} // namespace bank::campus
