// The device menu commands: which dialogs run, what reaches the instrument layer and the device
// list, and in which order.
#include "devices/device_setup.h"

#include <gtest/gtest.h>

#include <functional>

namespace k740 {
namespace {

// Records every call of the commands as text; the dialogs answer as the test says.
class RecordingHost : public DeviceSetupHost {
public:
    // Accepts the dialog with the record unchanged unless a test swaps in its own answer;
    // returning false plays the part of Cancel.
    std::function<bool(TDevice&)> edit = [](TDevice&) { return true; };
    // Left empty, the delete dialog returns no choice, which the cancel test relies on.
    std::optional<int> toDelete;
    // Every host call appends one entry ending in a semicolon, so a test checks the whole order of
    // calls with one string comparison.
    std::string calls;

    bool EditDevice(TDevice& record) override {
        calls += "dialog;";
        return edit(record);
    }
    std::optional<int> ChooseDeviceToDelete(const std::vector<std::string>&) override {
        calls += "delete dialog;";
        return toDelete;
    }
    void SetAcquisitionEnabled(bool enabled) override {
        calls += enabled ? "acquire on;" : "acquire off;";
    }
    void ReportInitHardware(int address) override {
        calls += "init " + std::to_string(address) + ";";
    }
    void ResendSettings() override { calls += "settings;"; }
    void RefreshFunctions() override { calls += "functions;"; }
    void RepaintDisplay() override { calls += "repaint;"; }
    // Names A and B with index 1 give "list A B @1;".
    void ShowDeviceList(const std::vector<std::string>& names, int selected) override {
        calls += "list";
        for (const std::string& name : names) {
            calls += " " + name;
        }
        calls += " @" + std::to_string(selected) + ";";
    }
};

class DeviceSetupTest : public ::testing::Test {
protected:
    // The registry's two callbacks append to the same log as the host, so disconnects and
    // reconnects appear in order among the host calls; host_ is declared first, so it exists
    // before registry_ and setup_ are built.
    DeviceSetupTest()
        : registry_({[this] { host_.calls += "deinit;"; },
                     [this](int base) { host_.calls += "epp " + std::to_string(base) + ";"; }}),
          setup_(registry_, host_) {}

    // Devices named by the letters of names, each at the address of its position.
    void Devices(const std::string& names, int inUse) {
        for (char name : names) {
            TDevice device;
            device.Name = std::string(1, name);
            // Count before appending is the new position, so "AB" gives A code 0 and B code 1, the
            // numbers later seen in "init"; base 0x378 is 888 in decimal, the "epp 888" of the
            // logs.
            device.Code = registry_.Count();
            device.EppBase = 0x378;
            registry_.AppendDevice(device);
        }
        registry_.SetIndexInUse(inUse);
        // Clears the log so only the command under test is compared.
        host_.calls.clear();
    }

    RecordingHost host_;
    DeviceRegistry registry_;
    DeviceSetup setup_;
};

TEST_F(DeviceSetupTest, ChangingThePortBaseReconnectsThroughTheNewBase) {
    Devices("AB", 1);
    host_.edit = [](TDevice& device) {
        // Item 3 is base 0x2BC, logged in decimal as "epp 700"; "init 1" is the code of B, the
        // device in use.
        device.EppBase = EppBaseOfItem(3);
        return true;
    };
    setup_.ChangeDevice(false);
    EXPECT_EQ(host_.calls, "dialog;acquire off;deinit;epp 700;list A B @1;init 1;settings;"
                           "functions;repaint;acquire on;");
    EXPECT_EQ(registry_.DeviceInUse()->EppBase, 0x2BC);
}

TEST_F(DeviceSetupTest, QuietChangeLeavesTheInstrumentUnreported) {
    Devices("AB", 0);
    host_.edit = [](TDevice& device) {
        device.Remote = false;
        // Through a string: GCC 12 reports a false -Wrestrict on a one-letter literal here.
        device.Name = std::string("C");
        return true;
    };
    // Passing true ends the sequence at the list: no init, settings, functions or repaint, and
    // acquisition is not switched back on.
    setup_.ChangeDevice(true);
    EXPECT_EQ(host_.calls, "dialog;acquire off;deinit;epp 888;list C B @0;");
}

TEST_F(DeviceSetupTest, CancelChangesNothing) {
    Devices("AB", 1);
    host_.edit = [](TDevice& device) {
        device.Name = "edited";
        device.EppBase = 0x2BC;
        return false;
    };
    // All three commands are cancelled here: each shows its dialog and nothing more, and the
    // values edited before returning false are not kept.
    setup_.ChangeDevice(false);
    setup_.AddDevice();
    setup_.DeleteDevice();
    EXPECT_EQ(host_.calls, "dialog;dialog;delete dialog;");
    EXPECT_EQ(registry_.DeviceNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(registry_.DeviceInUse()->EppBase, 0x378);
    EXPECT_EQ(registry_.IndexInUse(), 1);
}

TEST_F(DeviceSetupTest, AddedDeviceStartsWithoutCodeAndIsNotConnected) {
    Devices("AB", 1);
    host_.edit = [](TDevice& device) {
        // A new record reaches the dialog with code and set code at -1.
        EXPECT_EQ(device.Code, -1);
        EXPECT_EQ(device.SetCode, -1);
        // A remote device is most often at a server on its usual port.
        EXPECT_EQ(device.Port, 3456);
        device.Name = std::string("N"); // as above: no false -Wrestrict
        device.Code = 7;
        device.EppBase = EppBaseOfItem(-1);
        return true;
    };
    // The list gains N, but the device in use stays at index 1 and only the reconnect follows,
    // with no init or settings.
    setup_.AddDevice();
    EXPECT_EQ(host_.calls, "dialog;deinit;epp 888;list A B N @1;");
    EXPECT_EQ(registry_.DeviceAddress(), 7);
    EXPECT_EQ(registry_.IndexInUse(), 1);
}

TEST_F(DeviceSetupTest, DeletingTheDeviceInUseSelectsTheFirst) {
    Devices("ABC", 1);
    host_.toDelete = 1;
    setup_.DeleteDevice();
    // Removing index 1 of ABC selects index 0, then reconnects and sends init 0, the code of A,
    // with settings and functions, but no acquisition switch or repaint.
    EXPECT_EQ(host_.calls, "delete dialog;list A C @0;deinit;epp 888;init 0;settings;functions;");
    EXPECT_EQ(registry_.DeviceInUse()->Name, "A");
}

TEST_F(DeviceSetupTest, DeletingBelowKeepsTheDeviceInUse) {
    Devices("ABC", 2);
    host_.toDelete = 0;
    setup_.DeleteDevice();
    // Removing index 0 shifts the device in use from index 2 to 1, still C, and no reconnect
    // follows.
    EXPECT_EQ(host_.calls, "delete dialog;list B C @1;");
    EXPECT_EQ(registry_.DeviceInUse()->Name, "C");
}

TEST_F(DeviceSetupTest, TheLastDeviceStays) {
    Devices("A", 0);
    host_.toDelete = 0;
    setup_.DeleteDevice();
    EXPECT_EQ(host_.calls, "delete dialog;");
    EXPECT_EQ(registry_.Count(), 1);
}

TEST(EppBaseItems, BasesMapToItemsAndBack) {
    // Each known base maps to its item; an unknown base such as 0x300 falls to item 0, and item -1
    // gives 0x378.
    const std::pair<int, int> cases[] = {
        {0x378, 0}, {0x278, 1}, {0x3BC, 2}, {0x2BC, 3}, {0x300, 0}};
    for (const auto& [base, item] : cases) {
        EXPECT_EQ(EppBaseItem(base), item) << base;
    }
    EXPECT_EQ(EppBaseOfItem(-1), 0x378);
    EXPECT_EQ(EppBaseOfItem(2), 0x3BC);
}

} // namespace
} // namespace k740
