#pragma once
// The application object: whatever a handler throws ends that handler in the
// default error box, and the event loop goes on.
#include <QApplication>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an exception caught at the top of a handler, as the default error box does.
void showUnhandled(const std::exception& e);

} // namespace ui
