/*
 * Shows a panel with a bar and the wait cursor over a widget once a run has outlasted the moment.
 * The clock starts in the constructor and step() checks it, so a run that makes no further step
 * after the moment shows nothing. pause() and the destructor both go through hidePanel(), and a
 * later step() shows the same panel again. The moment and the observer are statics shared by all
 * runs, so a change to either also reaches a run already under way.
 */
#include "platform/ui/working.h"
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {
int momentMs = 300;
Working::Observer& observer()
{
    static Working::Observer o;
    return o;
}
} // namespace

int Working::moment() { return momentMs; }
void Working::setMoment(int ms) { momentMs = ms; }

Working::Observer Working::setObserver(Observer o)
{
    Observer previous = std::move(observer());
    observer() = std::move(o);
    return previous;
}

Working::Working(QWidget* over, const QString& text) : over_(over), text_(text) { clock_.start(); }

Working::~Working()
{
    hidePanel();
    // The panel belongs to the screen; it goes with this run.
    delete panel_;
}

void Working::step(const char* phase, qint64 done, qint64 total)
{
    if (!shown_ && clock_.elapsed() >= momentMs) showPanel();
    // Work past the total stays at a full bar: 250 of 200 counts as 200 and gives 1000, while 50
    // of 200 gives 250. A total of 0 gives 0 and so avoids the division.
    if (shown_ && bar_) {
        // The bar counts in thousandths, whatever the run's units.
        bar_->setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
        panel_->repaint();
    }
    if (observer()) observer()(phase);
}

void Working::pause() { hidePanel(); }

void Working::showPanel()
{
    if (!over_) return;
    if (!panel_) {
        panel_ = new QFrame(over_);
        panel_->setObjectName(QStringLiteral("workingPanel"));
        panel_->setFrameShape(QFrame::Box);
        panel_->setAutoFillBackground(true);
        auto* v = new QVBoxLayout(panel_);
        auto* l = new QLabel(text_, panel_);
        l->setObjectName(QStringLiteral("workingText"));
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(l);
        bar_ = new QProgressBar(panel_);
        bar_->setObjectName(QStringLiteral("workingBar"));
        bar_->setRange(0, 1000);
        bar_->setTextVisible(false);
        v->addWidget(bar_);
        panel_->setMinimumWidth(360);
        panel_->adjustSize();
    }
    // Centred anew at each showing, since the screen may have changed size since the last one.
    const QSize s = panel_->size();
    panel_->move((over_->width() - s.width()) / 2, (over_->height() - s.height()) / 2);
    panel_->raise();
    panel_->show();
    // Override cursors stack in QApplication. The flag limits a showing to one push, which
    // hidePanel() pops again.
    if (!cursor_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursor_ = true;
    }
    shown_ = true;
    panel_->repaint();
}

void Working::hidePanel()
{
    if (panel_ && shown_) panel_->hide();
    shown_ = false;
    if (cursor_) {
        QApplication::restoreOverrideCursor();
        cursor_ = false;
    }
}

} // namespace ui
