// The main of the test binaries that show widgets: a QApplication on Qt's
// offscreen platform (set by ctest) with one screen of 1366x768, the smallest
// the schools' workstations have, the application's default locale, and GoogleTest.
#include "platform/ui/application.h"
#include "platform/ui/locale.h"
#include "support/hang_watch.h"
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QTemporaryFile screens;
    if (platform.isEmpty() || platform == "offscreen") {
        if (screens.open()) {
            screens.write(R"({"screens": [{"name": "workstation", "x": 0, "y": 0, "width": 1366, "height": 768,
                             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        } else {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    }
    ui::Application app(argc, argv);
    // Texts and dates are asserted in the application's default language.
    ui::applyLocale(QString::fromLatin1(ui::kDefaultLocale));
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::watchForHangs();
    return RUN_ALL_TESTS();
}
