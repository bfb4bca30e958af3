// The device registry: reading ZUL.INI with its defaults and odd values, selecting the device in
// use, the circular list, and writing back with renumbering.
#include "devices/device_registry.h"
#include "platform/profile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace k740 {
namespace {

// The fixture points K740_HOME at a fresh temporary directory, so ZUL.INI is read and written
// there, and it unsets the variable after each test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary directory has no path, the test stops here before setting the variable.
        ASSERT_FALSE(home_.empty());
        setenv("K740_HOME", home_.c_str(), 1);
    }
    void TearDown() override { unsetenv("K740_HOME"); }
    void Store(const std::string& bytes) {
        // The file is written in binary, so CR, LF and a byte-order mark reach the reader exactly
        // as given.
        std::ofstream(home_ + "/ZUL.INI", std::ios::binary) << bytes;
    }
    std::string Load() const {
        std::ifstream in(home_ + "/ZUL.INI", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // A registry whose instrument calls are recorded as text.
    DeviceRegistry Recording() {
        // The first callback logs "deinit;". The second logs "epp " followed by the base in
        // decimal. The order of the log shows the order in which the registry calls them.
        return DeviceRegistry(
            {[this] { calls_ += "deinit;"; },
             [this](int base) { calls_ += "epp " + std::to_string(base) + ";"; }});
    }
    // temp_ is declared before home_, so Path() is ready when home_ is initialised.
    test::TempDir temp_{"registry"};
    std::string home_ = temp_.Path();
    std::string calls_;
};

// Use is counted from 1, and EPP is hex written without a prefix.
const char* kTwoDevices = "[Oscilloscope]\nNumber=2\nUse=2\n"
                          "[Device_1]\nName=Bench\nCode=3\nEPP=278\n"
                          "[Device_2]\nName=Lab\nCode=5\nEPP=3BC\nRemote=on\nServer=hub.local\n"
                          "Port=4000\n";

TEST_F(RegistryTest, UseSelectsItsDeviceSection) {
    Store(kTwoDevices);
    DeviceRegistry registry = Recording();
    registry.ReadRegistry();
    ASSERT_EQ(registry.Count(), 2);
    // IndexInUse counts from 0, so Use=2 gives 1. DeviceAddress comes out as the device's Code, 5.
    EXPECT_EQ(registry.IndexInUse(), 1);
    ASSERT_NE(registry.DeviceInUse(), nullptr);
    EXPECT_EQ(registry.DeviceInUse()->Name, "Lab");
    EXPECT_EQ(registry.DeviceAddress(), 5);
    // Selecting a device calls deinit first and then epp with that device's EPP base, 0x3BC
    // printed in decimal.
    EXPECT_EQ(calls_, "deinit;epp " + std::to_string(0x3BC) + ";");
    EXPECT_TRUE(registry.DeviceInUse()->Remote);
    EXPECT_EQ(registry.DeviceInUse()->Server, "hub.local");
    EXPECT_EQ(registry.DeviceInUse()->Port, 4000);
    EXPECT_EQ(registry.DeviceNames(), (std::vector<std::string>{"Bench", "Lab"}));
}

TEST_F(RegistryTest, NoDevicesGiveTheDeviceOfAddressZero) {
    // No file (a fresh installation), a file without devices, a damaged count: the lists get the
    // device the program runs on, with the keys' defaults at address 0, and it is written back.
    const char* cases[] = {nullptr, "", "[Oscilloscope]\nNumber=0\nUse=3\n",
                           "[Oscilloscope]\nNumber=-5\nUse=1\n[Device_1]\nName=Stale\n"};
    for (const char* file : cases) {
        std::remove((home_ + "/ZUL.INI").c_str());
        if (file != nullptr) {
            Store(file);
        }
        calls_.clear();
        DeviceRegistry registry = Recording();
        registry.ReadRegistry();
        const std::string name = file ? file : "no file";
        ASSERT_EQ(registry.Count(), 1) << name;
        ASSERT_NE(registry.DeviceInUse(), nullptr) << name;
        const TDevice& device = *registry.DeviceInUse();
        EXPECT_EQ(device.Name, "Default") << name;
        // Code 0 here differs from the default of 7 that an empty [Device_1] section gets, which
        // is checked in the field test.
        EXPECT_EQ(device.Code, 0) << name;
        EXPECT_EQ(device.EppBase, 0x378) << name;
        EXPECT_FALSE(device.Remote) << name;
        EXPECT_EQ(registry.DeviceAddress(), 0) << name;
        EXPECT_EQ(calls_, "deinit;epp " + std::to_string(0x378) + ";") << name;
        ASSERT_TRUE(registry.WriteRegistry()) << name;
        // A registry built without callbacks reads back what was written.
        DeviceRegistry again;
        again.ReadRegistry();
        ASSERT_EQ(again.Count(), 1) << name;
        EXPECT_EQ(again.DeviceAt(0)->Code, 0) << name;
        EXPECT_EQ(again.IndexInUse(), 0) << name;
    }
}

TEST_F(RegistryTest, NoDeviceToSelectLeavesTheInstrumentAlone) {
    // Use=3 points past the count, and 0 and −2147483648 point before the first device. In each
    // case no device is in use and neither callback runs.
    const std::string cases[] = {
        "[Oscilloscope]\nNumber=2\nUse=3\n",
        "[Oscilloscope]\nNumber=2\nUse=0\n",
        "[Oscilloscope]\nNumber=2\nUse=-2147483648\n",
    };
    for (const std::string& file : cases) {
        Store(file);
        calls_.clear();
        DeviceRegistry registry = Recording();
        registry.ReadRegistry();
        EXPECT_EQ(registry.DeviceInUse(), nullptr) << file;
        EXPECT_EQ(calls_, "") << file;
        EXPECT_EQ(registry.DeviceAddress(), 0) << file;
    }
}

TEST_F(RegistryTest, FieldsDecodeWithTheirDefaultsAndOddValues) {
    struct Case {
        const char* lines;
        std::function<void(const TDevice&)> check;
    };
    // The first case shows every default, for a section with no keys. Remote is true only for "on"
    // in any case. EPP is read as hex; bad digits, a trailing H, an empty value or an overflowing
    // value all fall back to 0x378, even for 278H. Base keeps 0X128 but falls back to 0x100 for
    // 0x140 and for the decimal spelling 296. EPP_version 1.7 reads as 1, while 1.9 and junk both
    // give 2. Code keeps its leading digits. Name is cut to 14 characters. An empty Server stays
    // empty.
    const std::vector<Case> cases = {
        {"",
         [](const TDevice& d) {
             EXPECT_EQ(d.Name, "Default");
             EXPECT_EQ(d.Type, "Oscilloscope");
             EXPECT_EQ(d.Version, "QX 350");
             EXPECT_EQ(d.Base, 0x100);
             EXPECT_EQ(d.Code, 7);
             EXPECT_EQ(d.EppBase, 0x378);
             EXPECT_EQ(d.EppVersion, 2);
             EXPECT_EQ(d.Server, "<no server>");
             EXPECT_EQ(d.Port, 3456);
             EXPECT_FALSE(d.Remote);
         }},
        {"Remote=ON\n", [](const TDevice& d) { EXPECT_TRUE(d.Remote); }},
        {"Remote=On\n", [](const TDevice& d) { EXPECT_TRUE(d.Remote); }},
        {"Remote=yes\n", [](const TDevice& d) { EXPECT_FALSE(d.Remote); }},
        {"Remote=1\n", [](const TDevice& d) { EXPECT_FALSE(d.Remote); }},
        {"EPP=3bc\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x3BC); }},
        {"EPP=zz\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x378); }},
        {"EPP=378H\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x378); }},
        {"EPP=278H\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x378); }},
        {"EPP=\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x378); }},
        {"EPP=fffffffff\n", [](const TDevice& d) { EXPECT_EQ(d.EppBase, 0x378); }},
        {"Base=0X128\n", [](const TDevice& d) { EXPECT_EQ(d.Base, 0x128); }},
        {"Base=0x140\n", [](const TDevice& d) { EXPECT_EQ(d.Base, 0x100); }},
        {"Base=296\n", [](const TDevice& d) { EXPECT_EQ(d.Base, 0x100); }},
        {"EPP_version=1.7\n", [](const TDevice& d) { EXPECT_EQ(d.EppVersion, 1); }},
        {"EPP_version=1.9\n", [](const TDevice& d) { EXPECT_EQ(d.EppVersion, 2); }},
        {"EPP_version=junk\n", [](const TDevice& d) { EXPECT_EQ(d.EppVersion, 2); }},
        {"Code=12abc\n", [](const TDevice& d) { EXPECT_EQ(d.Code, 12); }},
        {"Name=A very long device name\n",
         [](const TDevice& d) { EXPECT_EQ(d.Name, "A very long de"); }},
        {"Server=", [](const TDevice& d) { EXPECT_EQ(d.Server, ""); }},
    };
    for (const Case& c : cases) {
        Store(std::string("[Oscilloscope]\nNumber=1\n[Device_1]\n") + c.lines);
        DeviceRegistry registry;
        registry.ReadRegistry();
        ASSERT_NE(registry.DeviceAt(0), nullptr) << c.lines;
        SCOPED_TRACE(c.lines);
        c.check(*registry.DeviceAt(0));
    }
    // Server is cut to 255 characters.
    Store("[Oscilloscope]\nNumber=1\n[Device_1]\nServer=" + std::string(300, 'h') + "\n");
    DeviceRegistry registry;
    registry.ReadRegistry();
    EXPECT_EQ(registry.DeviceAt(0)->Server, std::string(255, 'h'));
}

TEST_F(RegistryTest, ListIsCircularAndDeviceAtStaysInside) {
    DeviceRegistry registry;
    for (const char* name : {"one", "two", "three"}) {
        TDevice device;
        device.Name = name;
        registry.AppendDevice(device);
    }
    TDevice* head = registry.Head();
    ASSERT_EQ(registry.Count(), 3);
    // The list is circular in both directions, and Head's Previous is the last device appended.
    EXPECT_EQ(head->Next->Next->Next, head);
    EXPECT_EQ(head->Previous->Previous->Previous, head);
    EXPECT_EQ(head->Previous->Name, "three");
    EXPECT_EQ(registry.DeviceAt(1)->Name, "two");
    // An index past the end or below zero gives nullptr.
    EXPECT_EQ(registry.DeviceAt(3), nullptr);
    EXPECT_EQ(registry.DeviceAt(-1), nullptr);

    // Assigning a scratch copy back keeps the record's place in the list.
    TDevice scratch = *registry.DeviceAt(1);
    // A copy does not take the list links, and assigning it back keeps the target's Next and
    // Previous, so the record's place in the list is unchanged.
    EXPECT_EQ(scratch.Next, nullptr);
    scratch.Name = "renamed";
    *registry.DeviceAt(1) = scratch;
    EXPECT_EQ(head->Next->Name, "renamed");
    EXPECT_EQ(head->Next->Next->Name, "three");
}

TEST_F(RegistryTest, RemovingDevicesMovesTheHeadAndTheIndexInUse) {
    const auto make = [](int inUse) {
        auto registry = std::make_unique<DeviceRegistry>();
        for (const char* name : {"one", "two", "three"}) {
            TDevice device;
            device.Name = name;
            registry->AppendDevice(device);
        }
        registry->SetIndexInUse(inUse);
        return registry;
    };
    struct Case {
        int inUse, removed;
        std::vector<std::string> names;
        int inUseAfter;
    };
    // Each case is in-use index, removed index, the names left, and the in-use index afterwards.
    // Removing an earlier device shifts the index down by one. Removing the device in use leaves
    // the index at 0 here. Removing the head makes the next device the head.
    const Case cases[] = {
        {2, 0, {"two", "three"}, 1},
        {1, 1, {"one", "three"}, 0},
        {0, 2, {"one", "two"}, 0},
    };
    for (const Case& c : cases) {
        auto registry = make(c.inUse);
        ASSERT_TRUE(registry->RemoveDevice(c.removed));
        EXPECT_EQ(registry->DeviceNames(), c.names);
        EXPECT_EQ(registry->IndexInUse(), c.inUseAfter);
        EXPECT_EQ(registry->Head()->Previous->Next, registry->Head());
    }
    auto registry = make(0);
    // An index past the end is refused, and so is removing the last remaining device.
    EXPECT_FALSE(registry->RemoveDevice(3));
    ASSERT_TRUE(registry->RemoveDevice(0));
    ASSERT_TRUE(registry->RemoveDevice(0));
    EXPECT_FALSE(registry->RemoveDevice(0)) << "the last device stays";
    EXPECT_EQ(registry->Head()->Name, "three");
    EXPECT_EQ(registry->Head()->Next, registry->Head());
}

TEST_F(RegistryTest, WriteAfterDeletionRenumbersAndKeepsUntypedLines) {
    // Use=3 points at "three", which becomes index 1 after the first device is removed, so it is
    // written as Use=2.
    Store("[Oscilloscope]\nNumber=3\nUse=3\n"
          "[Device_1]\nName=one\nEPP_version=1.7\nBase=0x140\n"
          "[Device_2]\nName=two\nBase=0x108\n"
          "[Device_3]\nName=three\nEPP=3BC\n");
    DeviceRegistry registry;
    registry.ReadRegistry();
    ASSERT_TRUE(registry.RemoveDevice(0));
    ASSERT_TRUE(registry.WriteRegistry());

    const ProfileDocument file(Load());
    EXPECT_EQ(file.Find("Oscilloscope", "Number"), "2");
    EXPECT_EQ(file.Find("Oscilloscope", "Use"), "2");
    EXPECT_EQ(file.Find("Device_1", "Name"), "two");
    EXPECT_EQ(file.Find("Device_1", "Base"), "0x108");
    // Device_1 now holds "two", but its EPP_version line is left from the removed "one" because
    // that key is never written.
    EXPECT_EQ(file.Find("Device_1", "EPP_version"), "1.7") << "never written, so it stays";
    EXPECT_EQ(file.Find("Device_2", "Name"), "three");
    // EPP is written in lower-case hex, and Remote, Port and Server are written with their
    // defaults.
    EXPECT_EQ(file.Find("Device_2", "EPP"), "3bc");
    EXPECT_EQ(file.Find("Device_2", "Remote"), "OFF");
    EXPECT_EQ(file.Find("Device_2", "Port"), "3456");
    EXPECT_EQ(file.Find("Device_2", "Server"), "<no server>");
    // Number is now 2, so the leftover third section is ignored when the file is read again.
    EXPECT_EQ(file.Find("Device_3", "Name"), "three") << "the old third section is untouched";
    EXPECT_EQ(file.Find("Device_3", "Remote"), std::nullopt);

    DeviceRegistry again;
    again.ReadRegistry();
    ASSERT_EQ(again.Count(), 2);
    EXPECT_EQ(again.DeviceInUse()->Name, "three");
    EXPECT_EQ(again.DeviceInUse()->EppBase, 0x3BC);
    // Reading back picks up the leftover 1.7 as EPP version 1 for "two".
    EXPECT_EQ(again.DeviceAt(0)->EppVersion, 1);
}

// A device with a Base outside the allowed values gets no Base line. With no index set, Use is
// written as 1.
TEST_F(RegistryTest, BaseOutsideTheEightValuesIsNotWritten) {
    DeviceRegistry registry;
    TDevice device;
    device.Name = "x";
    device.Base = 0x140;
    registry.AppendDevice(device);
    ASSERT_TRUE(registry.WriteRegistry());
    const ProfileDocument file(Load());
    EXPECT_EQ(file.Find("Device_1", "Base"), std::nullopt);
    EXPECT_EQ(file.Find("Device_1", "Name"), "x");
    EXPECT_EQ(file.Find("Oscilloscope", "Use"), "1");
}

TEST_F(RegistryTest, DamagedRegistriesReadCleanly) {
    std::string junk;
    // A block of generated bytes used as a damaged file.
    for (int i = 0; i < 2048; ++i)
        junk += static_cast<char>((i * 193) & 0xff);
    const std::string files[] = {
        junk,
        "[Oscilloscope]\nNumber=2147483647\nUse=1\n",
        "\xEF\xBB\xBF[Oscilloscope]\r\nNumber=1\r\n[Device_1]\r\nName=crlf\r\n",
        "[Oscilloscope]\nNumber=1\n[Device_1]\nName=" + std::string(1 << 20, 'n') + "\n",
    };
    for (const std::string& file : files) {
        Store(file);
        DeviceRegistry registry;
        registry.ReadRegistry();
        // Whatever the file holds, the count stays at most kMaxDevices and every name at most 14
        // characters.
        EXPECT_LE(registry.Count(), kMaxDevices);
        for (int i = 0; i < registry.Count(); ++i)
            EXPECT_LE(registry.DeviceAt(i)->Name.size(), 14u);
    }
    // Before ReadRegistry a registry holds no devices.
    EXPECT_EQ(DeviceRegistry().Count(), 0);
    Store(files[2]);
    // A leading byte-order mark and CRLF line ends still give the single device named "crlf".
    DeviceRegistry crlf;
    crlf.ReadRegistry();
    ASSERT_EQ(crlf.Count(), 1);
    EXPECT_EQ(crlf.DeviceAt(0)->Name, "crlf");
}

} // namespace
} // namespace k740
