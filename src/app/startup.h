#pragma once
// Program start: creates every form of the system in order, into its global
// instance, under the splash; the data module is created 101st.
#include <functional>
#include <vector>

namespace app {

// The forms created at start, in order, after the main window and the splash.
// Each screen's unit adds its own creation here (see forms.cpp).
const std::vector<std::function<void()>>& formCreators();

// Creates the main window, the splash, the data module and every form.
// pauseMs is the pause after each step of the bar.
void createForms(int pauseMs = 100);
// What the splash's pauses of the last createForms took, in ms.
double pausesMs();

// Applies the "locale" setting (default es_MX) whatever the machine's own,
// with Qt's translations of it.
void applyLocaleSetting();

// The whole program: start-up, then the message loop. Returns its exit code.
int run(int argc, char** argv);

} // namespace app
