// Test main for widget tests: a QApplication on the offscreen platform in an isolated HOME.
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "uikit/FontSetup.h"
#include "uikit/ProgramStyle.h"
#include "uikit/WheelPassesUnfocused.h"

int main(int argc, char** argv)
{
    testsupport::PrepareIsolatedEnvironment();
    QApplication app(argc, argv);
    uikit::InstallFontSubstitutions();
    uikit::InstallProgramFont();
    ProgramStyle::Install();
    uikit::PassWheelUnlessFocusedEverywhere();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
