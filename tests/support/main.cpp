// The main of the test binaries that show widgets: a QApplication on Qt's
// offscreen platform (set by ctest), the application's default locale, and GoogleTest.
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "support/hang_watch.h"
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    // Texts and dates are asserted in the application's default language.
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::watchForHangs();
    return RUN_ALL_TESTS();
}
