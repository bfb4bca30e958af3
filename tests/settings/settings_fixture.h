// A private settings directory for each test, with helpers to place and inspect files in it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/settings_location.h"
#include "support/temp_dir.h"

namespace k740 {

// Each test runs against a settings home inside its own temporary directory, reached through
// K740_HOME. The profile name is set to SCOPE.INI during SetUp and the previous name is restored
// in TearDown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops the test before the environment is changed if the temporary directory has no path.
        ASSERT_FALSE(root_.empty());
        setenv("K740_HOME", home_.c_str(), 1);
        previousName_ = SwapProfileFileName("SCOPE.INI");
    }
    void TearDown() override {
        SwapProfileFileName(previousName_);
        unsetenv("K740_HOME");
    }
    std::string PathOf(const std::string& name) const { return home_ + "/" + name; }
    void Store(const std::string& name, const std::string& bytes) {
        // SettingsDirectory is called here because it creates the directory, and the ofstream
        // cannot open a file without it.
        SettingsDirectory();
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    // A file that does not exist yields an empty string, which the tests use to check that nothing
    // was written.
    std::string Load(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Declaration order matters here, because root_ and home_ are initialised from temp_ declared
    // above them.
    test::TempDir temp_{"settings"};
    std::string root_ = temp_.Path();
    std::string home_ = root_ + "/home";
    std::string previousName_;
};

} // namespace k740
