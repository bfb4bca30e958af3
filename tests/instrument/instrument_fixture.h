// Test fixture: the instrument layer started against the recording port stand-in, in a private
// runtime directory and in virtual time.
#pragma once
#include "fake_port.h"

#include <gtest/gtest.h>
#include <string>

namespace k740::test {

// Points XDG_RUNTIME_DIR at a fresh directory under K740_TEST_TMP (once per process).
void UsePrivateRuntimeDirectory();

// Runs body in a child process that holds the named lock until the returned guard is destroyed.
class LockHolderProcess {
public:
    explicit LockHolderProcess(const std::string& lock_name);
    ~LockHolderProcess();
    LockHolderProcess(const LockHolderProcess&) = delete;
    LockHolderProcess& operator=(const LockHolderProcess&) = delete;

private:
    int pid_ = -1;
    int release_fd_ = -1;
};

class InstrumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // An oscilloscope with a good calibration memory at the address.
    FakeInstrument& AddInstrument(int address);

    FakePort port;
};

} // namespace k740::test
