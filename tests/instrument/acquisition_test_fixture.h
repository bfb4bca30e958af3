// Fixture of the acquisition tests: a fresh instrument layer driving the scripted port driver in
// process, a private runtime directory for the port lock, and a clock the test sets.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "acquisition_fake_device.h"
#include "instrument/acquisition_buffers.h"
#include "instrument/acquisition_random.h"
#include "instrument/data.h"
#include "instrument/instrument_state.h"
#include "instrument/port_backend.h"
#include "platform/clock.h"
#include "support/temp_dir.h"

namespace k740::test {

// Points XDG_RUNTIME_DIR at a directory of this test program inside the build's test area.
inline void UseAcquisitionRuntimeDirectory() {
    static const TempDir runtime("acq-runtime");
    ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
}

// A fresh layer with no instrument attached yet: buffers, defaults, a fixed random seed.
inline void FreshAcquisitionLayer() {
    UseAcquisitionRuntimeDirectory();
    OpenPortLock();
    AllocateAcquisitionBuffers();
    ResetInstrumentState();
    ResetScopeStatus();
    ResetAcquisitionState();
    AutoTriggerTimeout = 0;
    SeedAcquisitionRandom(1);
}

inline void CloseAcquisitionLayer() {
    AttachZulepbDevice(nullptr);
    SetCentisecondSource({});
    FreeAcquisitionBuffers();
    ClosePortLock();
}

class AcquisitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshAcquisitionLayer();
        AttachZulepbDevice(&device);
        SetCentisecondSource([this] { return now; });
        device.read_value[StatusReg] = 0x80; // running, not triggered
    }
    void TearDown() override { CloseAcquisitionLayer(); }

    uint16_t Step(uint8_t cycle, uint16_t length_code = 1) { return Data(length_code, cycle, out); }

    // Runs the acquisition cycle as the main window does: each status goes back as the next
    // cycle state, 5 as 0. Stops at the first status 2 or after max_steps; returns the last status.
    uint16_t RunUntilReady(int max_steps, uint16_t length_code = 1) {
        uint16_t status = 0;
        for (int i = 0; i < max_steps; ++i) {
            status = Step(status == kDataNoData ? 0 : static_cast<uint8_t>(status), length_code);
            if (status == kDataReady) {
                break;
            }
        }
        return status;
    }

    void Complete() { device.read_value[StatusReg] = 0x00; }
    void Running(bool triggered) { device.read_value[StatusReg] = triggered ? 0xC0 : 0x80; }

    AcquisitionFakeDevice device;
    DataOutputs out;
    uint32_t now = 1000;
};

} // namespace k740::test
