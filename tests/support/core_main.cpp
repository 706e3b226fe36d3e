// The main of the test binaries of the kits without widgets (database, mail and
// web, spreadsheets, Money): a QCoreApplication and GoogleTest, so that they
// link no widget, window system or printing library.
#include "support/hang_watch.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::watchForHangs();
    return RUN_ALL_TESTS();
}
