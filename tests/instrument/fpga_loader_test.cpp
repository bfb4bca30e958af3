// The FPGA loader over images of the program's form: header search window, index bound, sync
// window, the bytes and length sent, and the clear/done handshake.
#include "instrument_fixture.h"

#include "instrument/fpga_image.h"
#include "instrument/fpga_loader.h"
#include "instrument/instrument_operations.h"
#include "instrument/port_backend.h"
#include "instrument/register_access.h"
#include "platform/clock.h"

#include <gmock/gmock.h>

namespace k740::test {
namespace {

std::vector<uint8_t> Image(const FpgaImageLayout& layout) {
    std::vector<uint8_t> image(FpgaImageSize(layout));
    WriteFpgaImage(layout, image.data());
    return image;
}

class FpgaLoaderTest : public InstrumentTest {
protected:
    void SetUp() override {
        InstrumentTest::SetUp();
        AddInstrument(0);
    }
    int Load(const std::vector<uint8_t>& image, int mode) {
        FpgaLoader loader(image, kFpgaKey);
        InstrumentLockGuard lock;
        return loader.Load(mode);
    }
};

TEST_F(FpgaLoaderTest, BuiltInImageLoadsEveryModeWithTheAgreedStream) {
    for (int mode = 0; mode <= 2; ++mode) {
        port.ClearLogs();
        {
            InstrumentLockGuard lock;
            EXPECT_EQ(LoadFpga(mode), kResultOk);
        }
        ASSERT_EQ(port.fpga_transfers.size(), 1u);
        const auto& sent = port.fpga_transfers[0];
        // Sync at 69, L = 6000: the transfer length is the configuration offset reached.
        EXPECT_EQ(sent.size(), 69u + 6000 + 20);
        EXPECT_EQ(sent[0], 0xFF);
        EXPECT_EQ(sent[5], mode);
        EXPECT_EQ(port.At(0).last_configuration_mode, mode);
        // What lies past the copied stream is zero.
        EXPECT_TRUE(std::all_of(sent.begin() + 6020, sent.end(), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(port.port_modes.front(), 0);
    }
}

// With a driver that holds writes back, every wait of the clear/done handshake still starts with
// the writes before it at the port: the clear pulse and the settling times happen at the
// instrument, not before the writes are sent.
TEST_F(FpgaLoaderTest, HandshakeWaitsStartWithTheWritesAtThePort) {
    HoldingPort holding;
    holding.instruments[0] = port.instruments[0];
    AttachZulepbDevice(&holding);
    size_t most_held_while_waiting = 0;
    uint32_t now = 0;
    SetCentisecondSource([&] {
        most_held_while_waiting = std::max(most_held_while_waiting, holding.held.size());
        return now++;
    });
    {
        InstrumentLockGuard lock;
        EXPECT_EQ(LoadFpga(1), kResultOk);
    }
    EXPECT_EQ(most_held_while_waiting, 0u);
    EXPECT_EQ(holding.At(0).last_configuration_mode, 1);
    AttachZulepbDevice(&port);
}

TEST_F(FpgaLoaderTest, ClearSequenceComesBeforeTheTransfer) {
    {
        InstrumentLockGuard lock;
        ASSERT_EQ(LoadFpga(1), kResultOk);
    }
    // ConfigReg writes: 0x64 then 0xE4, then reads; the transfer after.
    std::vector<uint8_t> config_writes;
    uint8_t address = 0xFF;
    for (const PortWrite& w : port.writes) {
        if (w.offset == 3)
            address = w.value;
        else if (address == 0x00)
            config_writes.push_back(w.value);
    }
    EXPECT_THAT(config_writes, ::testing::ElementsAre(0x64, 0xE4));
}

TEST_F(FpgaLoaderTest, ImageFormFaults) {
    struct Case {
        const char* name;
        FpgaImageLayout layout;
        int mode;
        int result;
        size_t transfers;
    };
    const Case cases[] = {
        {"marker at 99 is found", {.marker_offset = 99}, 2, kResultOk, 1},
        {"marker at 100 is not", {.marker_offset = 100}, 0, kResultFpgaHeader, 0},
        {"index above the count",
         {.highest_index = 1, .configurations = 2},
         2,
         kResultFpgaIndex,
         0},
        {"highest index itself", {.highest_index = 1, .configurations = 2}, 1, kResultOk, 1},
        {"sync at 66", {.preamble = 66}, 0, kResultFpgaSync, 0},
        {"sync at 67", {.preamble = 67}, 0, kResultOk, 1},
        {"sync at 71", {.preamble = 71}, 0, kResultOk, 1},
        {"sync at 72", {.preamble = 72}, 0, kResultFpgaSync, 0},
        {"offset table past the end", {.highest_index = 5}, 4, kResultFpgaHeader, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.ClearLogs();
        EXPECT_EQ(Load(Image(c.layout), c.mode), c.result);
        EXPECT_EQ(port.fpga_transfers.size(), c.transfers);
    }
}

TEST_F(FpgaLoaderTest, StreamIsCutAtTheConfigurationBound) {
    FpgaImageLayout layout{.stream_length = 7000};
    port.At(0).accept_configuration = false;
    EXPECT_EQ(Load(Image(layout), 0), kResultFpgaNotDone);
    ASSERT_EQ(port.fpga_transfers.size(), 2u);
    EXPECT_EQ(port.fpga_transfers[0].size(), 6819u);
}

TEST_F(FpgaLoaderTest, WrongKeyFindsNoSync) {
    const auto image = Image({});
    FpgaLoader loader(image, {1, 2, 3, 4});
    InstrumentLockGuard lock;
    EXPECT_EQ(loader.Load(0), kResultFpgaSync);
    EXPECT_EQ(loader.LoadedMode(), -1);
}

TEST_F(FpgaLoaderTest, LoadedModeIsRemembered) {
    const auto image = Image({});
    FpgaLoader loader(image, kFpgaKey);
    InstrumentLockGuard lock;
    EXPECT_EQ(loader.Load(2), kResultOk);
    EXPECT_EQ(loader.LoadedMode(), 2);
    port.At(0).accept_configuration = false;
    EXPECT_EQ(loader.Load(1), kResultFpgaNotDone);
    EXPECT_EQ(loader.LoadedMode(), -1);
}

} // namespace
} // namespace k740::test
