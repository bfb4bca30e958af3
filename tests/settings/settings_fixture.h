// A private settings directory for each test, with helpers to place and inspect files in it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "settings/settings_location.h"

namespace k740 {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* base = std::getenv("K740_TEST_TMP");
        std::string pattern = std::string(base ? base : "/tmp") + "/settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        home_ = root_ + "/home";
        setenv("K740_HOME", home_.c_str(), 1);
        previousName_ = SwapProfileFileName("SCOPE.INI");
    }
    void TearDown() override {
        SwapProfileFileName(previousName_);
        unsetenv("K740_HOME");
        const std::string command = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    std::string PathOf(const std::string& name) const { return home_ + "/" + name; }
    void Store(const std::string& name, const std::string& bytes) {
        SettingsDirectory();
        std::ofstream(PathOf(name), std::ios::binary) << bytes;
    }
    std::string Load(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    std::string root_;
    std::string home_;
    std::string previousName_;
};

} // namespace k740
