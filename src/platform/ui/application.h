#pragma once
// The application object. Handlers catch their own errors (ui/guard.h);
// notify() only keeps a last safety net for one that escaped.
#include <QApplication>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ui
