// Starting and ending the Qt application and companion libraries of an offscreen test program.
#include "support/qt_test_environment.h"

#include "app/resources/resource_library.h"
#include "texts/texts.h"

#include <QWidget>
#include <cstdlib>

namespace k740::test {

void QtTestEnvironment::SetUp() {
    home_ = std::make_unique<TempDir>("qt-home");
    ASSERT_FALSE(home_->Path().empty());
    setenv("K740_HOME", home_->Path().c_str(), 1);
    // Qt's own caches (the help engine's collection and index among them).
    setenv("XDG_CACHE_HOME", (*home_ / "cache").c_str(), 1);
    static int argc = 1;
    static char name[] = "k740_qt_test";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
    if (libraries_ != Libraries::None) {
        ASSERT_TRUE(LoadResourceLibrary());
    }
    if (libraries_ == Libraries::ResourcesAndTexts) {
        ASSERT_TRUE(LoadTextLibrary());
    }
}

void QtTestEnvironment::TearDown() {
    // Windows the tests left open go before the application does.
    for (QWidget* window : QApplication::topLevelWidgets())
        delete window;
    if (libraries_ == Libraries::ResourcesAndTexts)
        UnloadTextLibrary();
    if (libraries_ != Libraries::None)
        UnloadResourceLibrary();
    app_.reset();
    home_.reset();
}

} // namespace k740::test
