// A private settings directory, a recording stand-in for the instrument operations, and a real
// read-out model and trace display for the panel models under test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../settings/settings_fixture.h"
#include "display/readout.h"
#include "display/tdisplay.h"
#include "panels/panel_links.h"
#include "panels/settings_broadcast.h"
#include "panels/vertical_operations.h"
#include "settings/pfile.h"
#include "settings/settings_location.h"

namespace k740 {

// Every call as text, e.g. "SetRange(0,3)"; the positions the instrument reports after a range
// change are set by the test.
class RecordingOperations final : public VerticalOperations {
public:
    std::vector<std::string> calls;
    int fine[2] = {100, 110};
    int coarse[2] = {120, 130};

    void Set110(int c, std::uint8_t v) override { Log("Set110", c, v); }
    void SetDC(int c, std::uint8_t v) override { Log("SetDC", c, v); }
    void SetGround(int c, std::uint8_t v) override { Log("SetGround", c, v); }
    void SetShielding(int c, std::uint8_t v) override { Log("SetShielding", c, v); }
    void SetRange(int c, int v) override { Log("SetRange", c, v); }
    void SetVert1(int c, std::uint8_t v) override { Log("SetVert1", c, v); }
    void SetVert2(int c, std::uint8_t v) override { Log("SetVert2", c, v); }
    int FinePosition(int c) const override { return fine[c]; }
    int CoarseOffset(int c) const override { return coarse[c]; }

    // The calls whose text starts with prefix, in order.
    std::vector<std::string> Only(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            if (c.rfind(prefix, 0) == 0) {
                out.push_back(c);
            }
        }
        return out;
    }
    void Log(const char* name, int channel, int value) {
        calls.push_back(std::string(name) + "(" + std::to_string(channel) + "," +
                        std::to_string(value) + ")");
    }
};

class RecordingRoll final : public RollEvents {
public:
    std::vector<std::string> events;
    void Append(int channel, int kind, int value) override {
        events.push_back(std::to_string(channel) + ":" + std::to_string(kind) + ":" +
                         std::to_string(value));
    }
};

class CountingTriggerSources final : public TriggerSources {
public:
    int reapplied = 0;
    void Reapply() override { ++reapplied; }
};

class PanelTest : public SettingsTest {
protected:
    // Writes one key of the current settings file.
    void Key(const char* section, const char* key, const std::string& value) {
        TPFile(section, ProfileFileName()).WriteString(key, value);
    }
    std::string StoredKey(const char* section, const char* key) {
        return TPFile(section, ProfileFileName()).ReadString(key, 64, "<missing>");
    }

    RecordingOperations ops;
    RecordingRoll roll;
    CountingTriggerSources trigger;
    ReadoutModel readout;
    SettingsBroadcast broadcast;
};

} // namespace k740
