/*
 * Builds the widgets the campus screens have in common, fills their paired group lists and reports
 * how a capture's save ended. In the amount dialog a key reaches the event filter before the edit:
 * it is passed on, swallowed or taken as a commit. A commit hands the typed text to the caller's
 * callback, and the dialog is accepted only if that returns true, so the callback must be set
 * before the dialog is shown.
 */
#include "bank/campus_ui.h"
#include "platform/db/retry.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace bank::campus {

QPushButton* button(QWidget* parent, const char* name, const QString& text) { return ui::button(parent, name, text); }

QLabel* label(QWidget* parent, const char* name, const QString& text) { return ui::label(parent, name, text); }

QLabel* band(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("Shader1"));
    l->setStyleSheet(QStringLiteral("background-color: #1f4e79; color: white; font-weight: bold; padding: 6px;"));
    return l;
}

ui::Grid* gridWidget(QWidget* parent, const char* name, const QStringList& headers, const std::vector<int>& widths)
{
    ui::Grid* g = ui::titledGrid(parent, name, headers);
    // Widths pair with columns by position and 0 hides the column: {0, 80} hides column 0 and
    // makes column 1 80 wide. Columns past the end of the list stay as titledGrid made them.
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] == 0)
            g->hideCol(int(i));
        else
            g->setColWidth(int(i), widths[i]);
    }
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

void loadGroups(db::Query& q, QComboBox* groups, QComboBox* ids)
{
    const QSignalBlocker a(groups), b(ids);
    groups->clear();
    ids->clear();
    groups->addItem(QStringLiteral("SELECCIONAR"));
    ids->addItem(QStringLiteral("SELECCIONAR"));
    q.sql(QStringLiteral("SELECT gr.idgrupos, %1 AS caption FROM grupos gr "
                         "JOIN grados gd ON gd.idgrados = gr.clave_grado "
                         "JOIN niveles nv ON nv.idniveles = gd.clave_nivel "
                         "WHERE gd.status = '1' AND nv.status = '1' ORDER BY gr.idgrupos")
              .arg(kGroupCaption));
    q.open();
    // Both lists get one entry per row, so an index chosen in one finds its partner in the other;
    // entry 0 is the heading in both. Adding to only one of them would pair captions with wrong
    // ids.
    for (; !q.eof(); q.next()) {
        groups->addItem(q.field("caption").str());
        ids->addItem(q.field("idgrupos").str());
    }
    q.close();
    groups->setCurrentIndex(0);
    ids->setCurrentIndex(0);
}

AmountDialog::AmountDialog(const QString& objectName, const QString& caption, bool anyKeyCommits, QWidget* parent)
    : QDialog(parent), anyKey_(anyKeyCommits)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    auto* v = new QVBoxLayout(this);
    tCantidad = new QLineEdit(this);
    tCantidad->setObjectName(QStringLiteral("tCantidad"));
    tCantidad->setAlignment(Qt::AlignRight);
    ui::amountOnly(tCantidad);
    tCantidad->installEventFilter(this);
    // Named after the column it fills.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Cantidad:"), this));
    row->addWidget(tCantidad, 1);
    v->addLayout(row);
}

void AmountDialog::tCantidadKeyPress()
{
    if (commit && commit(tCantidad->text())) accept();
}

bool AmountDialog::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            if (o == tCantidad && e->type() == QEvent::KeyPress) {
                auto* k = static_cast<QKeyEvent*>(e);
                const QString t = k->text();
                const bool typed =
                    (t.size() == 1 && (t[0].isDigit() || t[0] == QLatin1Char('.'))) || k->key() == Qt::Key_Backspace;
                if (typed) return false;
                // Tested before the printable check below: Enter's text is a control character,
                // which that check would pass on to the edit.
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                    tCantidadKeyPress();
                    return true;
                }
                // Editing and moving keys without text stay usable.
                if (t.isEmpty() || !t[0].isPrint()) return false;
                // The key itself never enters the edit: with "12.5" typed, "x" commits "12.5" when
                // anyKey_ is set and does nothing otherwise.
                if (anyKey_) tCantidadKeyPress();
                return true;
            }
            return QDialog::eventFilter(o, e);
        },
        true);
}

bool storedOrTold(db::SaveOutcome::State s, const QString& title)
{
    using State = db::SaveOutcome::State;
    // Refused returns false without a message from here, unlike the other two failures.
    switch (s) {
    case State::Saved:
    case State::AlreadySaved: return true;
    case State::NotSaved: ui::error(db::lostConnectionText(), title); return false;
    case State::Unknown: ui::error(db::unknownOutcomeText(), title); return false;
    case State::Refused: break;
    }
    return false;
}

} // namespace bank::campus
