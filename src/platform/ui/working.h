#pragma once
// A long run on the user-interface thread shows that it works once it has
// lasted longer than a moment: a panel in the middle of its screen with a text
// and a bar, and the wait cursor. Nothing shows for a run that ends within the
// moment. The run tells its progress at each step (the panel appears, and is
// painted, only then: no events are processed meanwhile); the panel goes and
// the cursor comes back when the run ends, however it ends, and while the run
// shows the user a message (pause()).
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>

class QFrame;
class QProgressBar;
class QWidget;

namespace ui {

class Working {
public:
    // `over`: the screen whose middle the panel covers; `text`: what it says.
    Working(QWidget* over, const QString& text);
    ~Working();
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

    // The run has come to `phase` (a name for benchmarks, not shown), `done`
    // of `total` units of its work (0 of 0: no measure yet).
    void step(const char* phase, qint64 done = 0, qint64 total = 0);
    // Before a message or a question: the panel hides and the cursor comes
    // back until the next step.
    void pause();
    bool shown() const { return panel_ != nullptr && shown_; }

    // How long a run works unseen, in milliseconds (a test may set 0).
    static int moment();
    static void setMoment(int ms);

    // Benchmarks and tests follow the steps of every run: `o` is called at each
    // step with its phase, after the panel has been painted. Returns the
    // observer it replaces.
    using Observer = std::function<void(const char* phase)>;
    static Observer setObserver(Observer o);

private:
    void showPanel();
    void hidePanel();
    QPointer<QWidget> over_;
    QString text_;
    QFrame* panel_ = nullptr; // a child of over_, made when first shown
    QProgressBar* bar_ = nullptr;
    QElapsedTimer clock_;
    bool shown_ = false;
    bool cursor_ = false;
};

} // namespace ui
