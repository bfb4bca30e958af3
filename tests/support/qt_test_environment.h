// The Qt side of an offscreen test program: one QApplication for the whole run, the companion
// libraries it asks for, and private settings and cache directories.
#pragma once
#include "support/temp_dir.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace k740::test {

class QtTestEnvironment : public ::testing::Environment {
public:
    enum class Libraries { None, Resources, ResourcesAndTexts };
    explicit QtTestEnvironment(Libraries libraries = Libraries::Resources)
        : libraries_(libraries) {}

    void SetUp() override;
    void TearDown() override;

private:
    Libraries libraries_;
    std::unique_ptr<TempDir> home_;
    std::unique_ptr<QApplication> app_;
};

} // namespace k740::test
