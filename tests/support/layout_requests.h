#pragma once
// The layout requests the event loop delivers while one of these lives: a
// window that lays itself out again and again shows one in each turn of the
// loop, a settled window none.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace testsupport {

class LayoutRequestCount : public QObject {
public:
    LayoutRequestCount() { QCoreApplication::instance()->installEventFilter(this); }
    ~LayoutRequestCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    LayoutRequestCount(const LayoutRequestCount&) = delete;
    LayoutRequestCount& operator=(const LayoutRequestCount&) = delete;

    int count() const { return count_; }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) ++count_;
        return false;
    }

private:
    int count_ = 0;
};

// The layout requests of `turns` turns of the event loop.
inline int layoutRequestsOver(int turns)
{
    const LayoutRequestCount requests;
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
    return requests.count();
}

} // namespace testsupport
