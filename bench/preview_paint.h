#pragma once
// Notes when the print preview first paints a page on screen (the moment its
// paint is done); with closeWhenPainted the preview is then closed, for a
// bench that only waits for the first page.
#include <QEvent>
#include <QGraphicsView>
#include <QObject>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <chrono>

class PreviewPaintWatch : public QObject {
public:
    explicit PreviewPaintWatch(bool closeWhenPainted) : close_(closeWhenPainted) { }
    std::chrono::steady_clock::time_point painted{};
    bool seen = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (seen || e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        auto* view = qobject_cast<QGraphicsView*>(w->parentWidget());
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(w->window());
        if (!view || !dlg || view->viewport() != w) return false;
        auto* preview = dlg->findChild<QPrintPreviewWidget*>();
        if (!preview || preview->pageCount() == 0) return false;
        seen = true;
        // Runs once this paint is done.
        QTimer::singleShot(0, dlg, [this, dlg] {
            painted = std::chrono::steady_clock::now();
            if (close_) dlg->reject();
        });
        return false;
    }

private:
    bool close_;
};
