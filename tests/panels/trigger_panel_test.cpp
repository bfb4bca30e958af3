// The trigger panel: which instrument operations each control calls, in which order, what it
// keeps and how it reacts to the time base.
#include "settings/settings_keys.h"
#include "time_trigger_fixture.h"

namespace k740 {
namespace {

using Calls = std::vector<std::string>;

// These are the indexes of the A, B and E controls within a condition. In the instrument calls
// below, E appears as source 4.
constexpr int kA = 0, kB = 1, kE = 2;

TEST_F(TimeTriggerTest, ModeCycleAppliesTheNextModeAndSkipsSlowModesAtEquivalentTime) {
    struct Case {
        int timeBase;
        bool roll;
        Calls modes;
    } cases[] = {
        {14,
         false,
         {"SetTriggerMode(1)", "SetTriggerMode(2)", "SetTriggerMode(3)", "SetTriggerMode(0)"}},
        {16,
         false,
         {"SetTriggerMode(1)", "SetTriggerMode(0)", "SetTriggerMode(1)", "SetTriggerMode(0)"}},
        {16,
         true,
         {"SetTriggerMode(1)", "SetTriggerMode(2)", "SetTriggerMode(3)", "SetTriggerMode(0)"}},
    };
    // At 14 the cycle is 1, 2, 3, 0. At 16, in equivalent time, modes 2 and 3 are skipped, so
    // presses alternate between 1 and 0. With roll mode on, 16 still gives the full cycle.
    for (const Case& c : cases) {
        Build();
        hooks_.roll = c.roll;
        bar_->SetRangeForMode(c.roll);
        bar_->MoveTo(c.timeBase);
        // Every build starts in mode 0, so the first press applies mode 1.
        ASSERT_EQ(trigger_->ModeInForce(), 0);
        log_.Clear();
        for (int i = 0; i < 4; ++i) {
            trigger_->ToggleMode();
        }
        EXPECT_EQ(log_.Only("SetTriggerMode"), c.modes) << c.timeBase << c.roll;
    }
}

TEST_F(TimeTriggerTest, ModeCaptionsComeFromTheTextsOfEachMode) {
    Build();
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) {
        trigger_->ToggleMode();
        ids.push_back(trigger_->ModeTextId());
    }
    // The ids do not follow the mode numbers: modes 1, 2, 3 and 0 show 1004, 1002, 1005 and 1003.
    EXPECT_EQ(ids, (std::vector<int>{1004, 1002, 1005, 1003}));
}

TEST_F(TimeTriggerTest, ModeIsSavedAsTheNextModeAndRestoredFromIt) {
    struct Case {
        int clicks; // from mode 0
        int stored;
        int restored;
    } cases[] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 0, 0}};
    // Mode m is stored as m + 1, with 3 wrapping to 0. Loading takes one off again, but a stored 0
    // and an out-of-range 7 both give mode 0, so mode 3 comes back as 0.
    for (const Case& c : cases) {
        Store("SCOPE.INI", "");
        // Build reads the cleared file, so each case starts from mode 0.
        Build();
        for (int i = 0; i < c.clicks; ++i) {
            trigger_->ToggleMode();
        }
        trigger_->SaveSettings();
        EXPECT_EQ(ReadSetting(key::TriggerMode), c.stored);
        Build();
        EXPECT_EQ(trigger_->ModeInForce(), c.restored) << c.clicks;
    }
    Store("SCOPE.INI", "[Trigger]\nMode=7\n");
    Build();
    EXPECT_EQ(trigger_->ModeInForce(), 0);
}

TEST_F(TimeTriggerTest, GoingToEquivalentTimeReplacesSingleAndManualByMode0) {
    for (int clicks : {2, 3}) { // modes 2 and 3
        Build();
        bar_->MoveTo(14);
        for (int i = 0; i < clicks; ++i) {
            trigger_->ToggleMode();
        }
        log_.Clear();
        // 15 is the first position in equivalent time. The single or manual mode is replaced by 0,
        // which is sent once, and the equivalent-time items appear. Back at 10 they are hidden.
        bar_->MoveTo(15);
        EXPECT_EQ(log_.Only("SetTriggerMode"), Calls{"SetTriggerMode(0)"});
        EXPECT_EQ(trigger_->ModeInForce(), 0);
        EXPECT_TRUE(hooks_.etsItemsShown);
        bar_->MoveTo(10);
        EXPECT_FALSE(hooks_.etsItemsShown);
    }
}

TEST_F(TimeTriggerTest, StartButtonActsByTheModeInForce) {
    struct Case {
        int clicks;
        Calls calls;
        int stateAfter;
    } cases[] = {
        {0, {"AutoCenter()", "SetAutoCenterPending()"}, 0},
        {1, {}, 1},
        {2, {"StartSingleTrigger()"}, 0},
        {3, {"StartManualTrigger()"}, 1},
    };
    // Mode 0 centres and tells the hooks that centring is pending. Mode 1 calls nothing but turns
    // the switch on. Mode 2 arms a single trigger and leaves the switch off. Mode 3 starts a
    // manual trigger and turns the switch on.
    for (const Case& c : cases) {
        Build();
        for (int i = 0; i < c.clicks; ++i) {
            trigger_->ToggleMode();
        }
        log_.Clear();
        trigger_->ToggleStart();
        EXPECT_EQ(log_.Calls(), c.calls) << c.clicks;
        EXPECT_EQ(trigger_->StartState(), c.stateAfter);
        log_.Clear();
        trigger_->ToggleStart(); // armed once only, except manual
        // Only in mode 3 does the second press call the instrument again.
        EXPECT_EQ(log_.Calls().size(), c.clicks == 3 ? 1u : 0u);
    }
}

TEST_F(TimeTriggerTest, FilterAndCounterCannotBeTurnedOnAtEquivalentTime) {
    Build();
    // Position 17 is in equivalent time.
    bar_->MoveTo(17);
    log_.Clear();
    trigger_->ToggleFilter();
    trigger_->ToggleCounter();
    // The filter press sends filter off and counter off, and the counter press sends counter off
    // again. Neither switch turns on.
    EXPECT_EQ(log_.Only("SetExtendedTriggerMode"),
              (Calls{"SetExtendedTriggerMode(0,0)", "SetExtendedTriggerMode(1,0)",
                     "SetExtendedTriggerMode(1,0)"}));
    EXPECT_EQ(trigger_->FilterState(), 0);
    EXPECT_EQ(trigger_->CounterState(), 0);
}

TEST_F(TimeTriggerTest, SecondConditionSourcesFollowTheFilter) {
    Build();
    bar_->MoveTo(10);
    log_.Clear();
    trigger_->ToggleSource(kSecondCondition, kB);
    EXPECT_EQ(trigger_->FilterState(), 1);
    // Turning on a second-condition source turns the filter on, and the filter's call follows the
    // source's.
    EXPECT_EQ(log_.Calls(), (Calls{"SetTriggerSource(1,1,1)", "SetExtendedTriggerMode(0,1)"}));
    trigger_->ToggleCounter();
    trigger_->ToggleSource(kSecondCondition, kE);
    log_.Clear();
    trigger_->ToggleFilter(); // off: B, E and the counter go off
    // Filter off is sent first, then every second-condition source that was on, then the counter.
    // Turning the filter back on sends the same calls in the same order, restoring those sources
    // and nothing more, so A stays off.
    EXPECT_EQ(log_.Calls(), (Calls{"SetExtendedTriggerMode(0,0)", "SetTriggerSource(1,1,0)",
                                   "SetTriggerSource(4,1,0)", "SetExtendedTriggerMode(1,0)"}));
    log_.Clear();
    trigger_->ToggleFilter(); // on: exactly those come back
    EXPECT_EQ(log_.Calls(), (Calls{"SetExtendedTriggerMode(0,1)", "SetTriggerSource(1,1,1)",
                                   "SetTriggerSource(4,1,1)", "SetExtendedTriggerMode(1,1)"}));
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kA), 0);
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kB), 1);
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kE), 1);
    EXPECT_EQ(trigger_->CounterState(), 1);
}

TEST_F(TimeTriggerTest, EquivalentTimeSwitchesTheFilterOffAndBackOn) {
    Build();
    bar_->MoveTo(10);
    trigger_->ToggleFilter();
    trigger_->ToggleSource(kSecondCondition, kA);
    log_.Clear();
    // Entering equivalent time turns the filter and its sources off. Moving within that range
    // leaves them alone, and leaving it at 12 restores them.
    bar_->MoveTo(16);
    EXPECT_EQ(trigger_->FilterState(), 0);
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kA), 0);
    bar_->MoveTo(17); // staying in the range changes nothing of it
    bar_->MoveTo(12);
    EXPECT_EQ(trigger_->FilterState(), 1);
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kA), 1);
    // Turned off by hand, it stays off across time-base changes.
    trigger_->ToggleFilter();
    bar_->MoveTo(16);
    bar_->MoveTo(11);
    // A filter turned off by hand is not restored on leaving equivalent time.
    EXPECT_EQ(trigger_->FilterState(), 0);
}

TEST_F(TimeTriggerTest, HtLengthIsCutToWholeBlocks) {
    Build();
    struct Case {
        const char* typed;
        int applied;
        const char* shown;
    } cases[] = {
        {"1000", 512, "1000"}, {"9999", 9728, "9999"}, {"512", 512, "512"},       {"511", 0, "511"},
        {"-5", 0, "0"},        {"abc", 0, "0"},        {"70000", 65024, "65535"}, {"0", 0, "0"},
        {"", 0, ""}, // emptied to type a new number
    };
    // Lengths are clamped to 0..65535 and cut down to whole blocks of 512: 1000 gives 512, 9999
    // gives 9728 (19 blocks), 511 gives 0, and 70000 becomes 65535 and then 65024. The edit keeps
    // the typed text unless it is negative, no number or too large, and an emptied edit stays
    // empty. The HT mark sits the applied length before sample 32000.
    for (const Case& c : cases) {
        log_.Clear();
        trigger_->HtLengthTyped(c.typed);
        EXPECT_EQ(trigger_->HtLength(), c.applied) << c.typed;
        EXPECT_EQ(log_.Only("SetHTModeDataLength"),
                  Calls{Call("SetHTModeDataLength", {c.applied})});
        EXPECT_EQ(trigger_->HtLengthText(), c.shown) << c.typed;
        EXPECT_EQ(display_->HtMarkSample(), 32000 - c.applied);
    }
    trigger_->HtLengthTyped("9999");
    trigger_->HtLengthFinished();
    // Finishing the entry replaces the typed text with the applied length, 9728.
    EXPECT_EQ(trigger_->HtLengthText(), "9728");
    trigger_->HtLengthStep(true);
    // A step adds one block: 9728 + 512 = 10240.
    EXPECT_EQ(trigger_->HtLength(), 10240);
    trigger_->HtLengthTyped("32256");
    trigger_->HtLengthStep(true);
    // Stepping up from 32256 stays at 32256.
    EXPECT_EQ(trigger_->HtLength(), 32256);
    trigger_->HtLengthTyped("abc");
    trigger_->HtLengthStep(false);
    // Text that reads as 0, stepped down, gives 512.
    EXPECT_EQ(trigger_->HtLength(), 512);
}

TEST_F(TimeTriggerTest, HtModeCapsTheTimeBaseAndPutsTheSweepAtItsEnd) {
    Build();
    bar_->MoveTo(18);
    log_.Clear();
    trigger_->ToggleHt();
    EXPECT_EQ(log_.Only("SetHT("), Calls{"SetHT(1)"});
    // Turning HT on sends SetHT(1), holds the bar at 14 (code 6) and puts the sweep at its end,
    // 32000.
    EXPECT_EQ(bar_->Position(), 14);
    EXPECT_EQ(log_.Only("SetTimeBase"), Calls{"SetTimeBase(6)"});
    EXPECT_EQ(sweep_->Scroll().Position(), 32000);
    EXPECT_TRUE(display_->HtMode());
    bar_->MoveTo(19);
    // Moves past 14 are held while HT is on.
    EXPECT_EQ(bar_->Position(), 14);
    trigger_->ToggleHt();
    // Turning HT off puts the sweep back at 0, and the bar can again move past 14.
    EXPECT_EQ(sweep_->Scroll().Position(), 0);
    bar_->MoveTo(19);
    EXPECT_EQ(bar_->Position(), 19);
    // The HT data length is sent once when HT goes on and once when it goes off.
    EXPECT_EQ(log_.Only("SetHTModeDataLength").size(), 2u);
}

TEST_F(TimeTriggerTest, HtModeEndsRollMode) {
    Build();
    hooks_.roll = true;
    log_.Clear();
    trigger_->ToggleHt();
    // Roll mode is ended before anything else is called.
    EXPECT_EQ(log_.Calls().front(), "EndRollMode()");
    EXPECT_FALSE(hooks_.roll);
}

TEST_F(TimeTriggerTest, CounterConstantIsSentLessOne) {
    Build();
    struct Case {
        const char* typed;
        int sent;
        const char* shown;
    } cases[] = {{"0", 0, "1"},
                 {"-3", 0, "1"},
                 {"1", 0, "1"},
                 {"12abc", 11, "12"},
                 {"99999", 65534, "65535"},
                 {"x", 0, "1"},
                 {"65535", 65534, "65535"}};
    // The constant is clamped to 1..65535 and sent less one. The edit shows the clamped value:
    // "12abc" reads as 12, and text with no number reads as 0, which is clamped to 1.
    for (const Case& c : cases) {
        log_.Clear();
        trigger_->CounterConstantEntered(c.typed);
        EXPECT_EQ(log_.Calls(), Calls{Call("SetExtendedTriggerConstant", {1, c.sent})}) << c.typed;
        EXPECT_EQ(trigger_->CounterText(), c.shown) << c.typed;
    }
    trigger_->CounterConstantEntered("1");
    trigger_->CounterConstantStep(false);
    // Stepping down from 1 stays at 1.
    EXPECT_EQ(trigger_->CounterConstant(), 1);
    trigger_->CounterConstantStep(true);
    EXPECT_EQ(trigger_->CounterConstant(), 2);
}

TEST_F(TimeTriggerTest, StepButtonsStartFromANumberTypedWithoutEnter) {
    Build();
    bar_->MoveTo(10);
    trigger_->CounterConstantTyped("77");
    EXPECT_EQ(trigger_->CounterConstant(), 1) << "typing alone applies nothing";
    trigger_->CounterConstantStep(true);
    // The step starts from the typed 77, not from the applied 1, and then both applies and shows
    // the result.
    EXPECT_EQ(trigger_->CounterConstant(), 78);
    EXPECT_EQ(trigger_->CounterText(), "78");
    trigger_->CounterConstantTyped("40");
    trigger_->CounterConstantStep(false);
    EXPECT_EQ(trigger_->CounterConstant(), 39);
    // The filter constant: 77 us typed is entered (7700 periods of 10 ns), then one period up.
    instrument_.samplePeriod = 10;
    trigger_->SelectFilterUnit(1);
    trigger_->FilterConstantTyped("77");
    log_.Clear();
    trigger_->FilterConstantStep(true);
    EXPECT_EQ(log_.Only("SetExtendedTriggerConstant"), Calls{"SetExtendedTriggerConstant(0,7701)"});
    // 7701 periods of 10 ns are 77010 ns, shown as 77.010 us.
    EXPECT_EQ(trigger_->FilterConstant().text, "77.010");
    // Without typing, the step starts from the instrument's constant.
    trigger_->FilterConstantStep(false);
    // One period down from the kept 7701 gives 7700 periods, which is 77 us.
    EXPECT_EQ(trigger_->FilterConstant().text, "77");
}

TEST_F(TimeTriggerTest, FilterConstantIsSentInNanosecondsPlusOne) {
    // The instrument keeps whole sample periods of 10 ns; the edit then shows what it kept.
    struct Case {
        int unit;
        const char* typed;
        uint32_t sent;
        int shownUnit;
        const char* shown;
    } cases[] = {
        {1, "2.5", 2501, 1, "2.500"}, {0, "7", 8, 0, "10"},   {2, "0.3", 300001, 1, "300"},
        {0, "-1", 1, 0, "10"},        {0, "abc", 1, 0, "10"}, {0, "1000", 1000, 1, "1"},
        {3, "2", 2000000001, 3, "2"},
    };
    // The sent values show that units 0 to 3 are ns, us, ms and s; for example, 0.3 ms is sent as
    // 300000 + 1. The instrument keeps whole 10 ns periods, so 2501 keeps 2500 ns (shown as 2.500
    // us), and 8 keeps none, shown as one period, 10 ns. 1000 ns is sent as 1000 and shown as 1
    // us. 0.3 ms is kept as 300000 ns and shown as 300 us.
    for (const Case& c : cases) {
        Build();
        bar_->MoveTo(10);
        trigger_->SelectFilterUnit(c.unit);
        ASSERT_EQ(trigger_->FilterUnit(), c.unit);
        log_.Clear();
        trigger_->FilterConstantEntered(c.typed);
        const Calls sent = log_.Only("SetTimeTriggerConstant");
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), Call("SetTimeTriggerConstant", {c.sent})) << c.typed;
        EXPECT_EQ(trigger_->FilterUnit(), c.shownUnit) << c.typed;
        EXPECT_EQ(trigger_->FilterConstant().text, c.shown) << c.typed;
    }
}

TEST_F(TimeTriggerTest, FilterConstantIsShownInTheUnitOfItsSize) {
    Build();
    bar_->MoveTo(10);
    instrument_.samplePeriod = 10;
    trigger_->SelectFilterUnit(1);
    trigger_->FilterConstantEntered("2.5");
    // 2501 ns in whole 10 ns periods: the instrument keeps 2500 ns.
    EXPECT_EQ(trigger_->FilterUnit(), 1);
    EXPECT_EQ(trigger_->FilterConstant().text, "2.500");
    // What was sent stays 2501 even though the instrument kept 2500.
    EXPECT_EQ(trigger_->FilterConstantSent(), 2501u);
    trigger_->SelectFilterUnit(0);
    trigger_->FilterConstantEntered("50");
    EXPECT_EQ(trigger_->FilterUnit(), 0);
    // 50 ns is 5 whole periods and stays in nanoseconds.
    EXPECT_EQ(trigger_->FilterConstant().text, "50");
    // At equivalent time the edit is not applied, and a constant of 0 in the instrument is
    // replaced by one period.
    bar_->MoveTo(16);
    instrument_.status.ExtendedTime = 0;
    log_.Clear();
    trigger_->RefreshTimeDependent();
    // The instrument's kept time is 0, so one period is sent as the constant.
    EXPECT_EQ(log_.Only("SetExtendedTriggerConstant"), Calls{"SetExtendedTriggerConstant(0,1)"});
    // The step buttons move the constant by one period.
    instrument_.status.ExtendedConstant = 5;
    instrument_.status.ExtendedTime = 50;
    log_.Clear();
    trigger_->FilterConstantStep(true);
    EXPECT_EQ(log_.Only("SetExtendedTriggerConstant"), Calls{"SetExtendedTriggerConstant(0,6)"});
    // One period up from 5 gives 6 periods, and 6 × 10 ns shows as 60.
    EXPECT_EQ(trigger_->FilterConstant().text, "60");
}

TEST_F(TimeTriggerTest, FilterConstantKeepsWhatWasSetWhileTheTimeBaseSteps) {
    // The instrument keeps whole sample periods, which differ between time bases: 3 us is kept as
    // 2.960 us in periods of 80 ns, as 3 us in periods of 100 ns, as 2.800 us in periods of
    // 400 ns. Every time base gets the 3 us set, and the edit shows what it keeps.
    Build();
    instrument_.samplePeriod = 80;
    bar_->MoveTo(10);
    trigger_->SelectFilterUnit(1);
    trigger_->FilterConstantEntered("3");
    // 3001 ns in 80 ns periods is 37 periods, which is 2960 ns.
    EXPECT_EQ(trigger_->FilterConstant().text, "2.960");
    const struct {
        int position;
        uint32_t period;
        const char* shown;
    } steps[] = {{9, 100, "3"}, {8, 400, "2.800"}, {9, 80, "2.960"}, {10, 100, "3"}};
    for (const auto& step : steps) {
        instrument_.samplePeriod = step.period;
        log_.Clear();
        bar_->MoveTo(step.position);
        const Calls sent = log_.Only("SetTimeTriggerConstant");
        ASSERT_FALSE(sent.empty()) << step.position;
        for (const std::string& call : sent) {
            // Every time base gets 3000 ns + 1 again, never what the previous one kept. In 400 ns
            // periods, 3001 keeps 7 periods, which is 2800 ns.
            EXPECT_EQ(call, "SetTimeTriggerConstant(3001)") << step.position;
        }
        EXPECT_EQ(trigger_->FilterConstant().text, step.shown) << step.position;
        EXPECT_EQ(trigger_->FilterUnit(), 1) << step.position;
    }
    // Picking the unit already shown keeps the setting; another unit takes the number in it.
    instrument_.samplePeriod = 80;
    bar_->MoveTo(9);
    ASSERT_EQ(trigger_->FilterConstant().text, "2.960");
    trigger_->SelectFilterUnit(1);
    // Unit 1 is already shown, so the 3000 ns setting stays. Unit 2 reads the shown 2.960 as
    // milliseconds, which is 2960000 ns.
    EXPECT_DOUBLE_EQ(trigger_->FilterSetting(), 3000);
    trigger_->SelectFilterUnit(2);
    EXPECT_DOUBLE_EQ(trigger_->FilterSetting(), 2960000);
}

TEST_F(TimeTriggerTest, EditsComeBackAsLeftAtEveryStart) {
    // 5 us is kept as 4.960 us in periods of 80 ns; the next start must send 5 us again, not the
    // 4 of what was shown, and so at every later start.
    instrument_.samplePeriod = 80;
    Build();
    bar_->MoveTo(10);
    trigger_->SelectFilterUnit(1);
    trigger_->FilterConstantEntered("5");
    trigger_->CounterConstantEntered("77");
    trigger_->HtLengthTyped("2048");
    trigger_->TimeLengthTyped("44");
    // 5001 ns in 80 ns periods keeps 62 periods, which is 4960 ns.
    ASSERT_EQ(trigger_->FilterConstant().text, "4.960");
    for (int start = 1; start <= 3; ++start) {
        trigger_->SaveAll();
        bar_->Save();
        log_.Clear();
        Build();
        // The stored 5000 ns is sent again as 5001 at each start, so what is shown stays 4.960.
        EXPECT_EQ(trigger_->FilterConstantSent(), 5001u) << start;
        EXPECT_EQ(trigger_->FilterConstant().text, "4.960") << start;
        EXPECT_EQ(trigger_->CounterConstant(), 77) << start;
        EXPECT_EQ(trigger_->HtLength(), 2048) << start;
        EXPECT_EQ(trigger_->TimeLength(), 44) << start;
    }
}

TEST_F(TimeTriggerTest, FilterSettingIsStoredInTheLargestUnitThatKeepsItWhole) {
    // Whole numbers keep their unit as before; a fraction moves to a smaller unit, so that the
    // stored integer gives the same setting (and the same constant sent) at the next start.
    const struct {
        int unit;
        const char* typed;
        int stored;
        int storedUnit;
    } cases[] = {
        {1, "3", 3, 1}, {1, "2.5", 2500, 0}, {2, "0.3", 300, 1},          {3, "999.999", 999999, 2},
        {0, "7", 7, 0}, {2, "12", 12, 2},    {3, "2.000001", 2000001, 1}, {1, "0", 0, 3},
    };
    for (const auto& c : cases) {
        Build();
        bar_->MoveTo(10);
        trigger_->SelectFilterUnit(c.unit);
        trigger_->FilterConstantEntered(c.typed);
        const uint32_t sent = trigger_->FilterConstantSent();
        // 2.5 us is stored as 2500 ns, 0.3 ms as 300 us, 999.999 s as 999999 ms and 2.000001 s as
        // 2000001 us. 0 is whole in any unit and is stored in the largest, unit 3.
        const StoredFilterConstant stored = StoreFilterConstant(trigger_->FilterSetting());
        EXPECT_EQ(stored.value, c.stored) << c.typed;
        EXPECT_EQ(stored.unit, c.storedUnit) << c.typed;
        trigger_->SaveAll();
        Build();
        // Whatever unit is stored, the next build sends the same constant.
        EXPECT_EQ(trigger_->FilterConstantSent(), sent) << c.typed;
    }
    // A setting finer than a nanosecond is stored as the whole nanoseconds sent.
    EXPECT_EQ(StoreFilterConstant(2.5).value, 2);
    // 2.5 ns is whole in no unit, so it is stored as the 2 whole nanoseconds.
    EXPECT_EQ(StoreFilterConstant(2.5).unit, 0);
}

TEST_F(TimeTriggerTest, RollTimeLengthIsAtLeast1) {
    Build();
    struct Case {
        const char* typed;
        int sent;
        const char* shown;
    } cases[] = {{"0", 1, "1"},
                 {"-9", 1, "1"},
                 {"70000", 65535, "65535"},
                 {"300", 300, "300"},
                 {"q", 1, "1"}};
    // The length is clamped to 1..65535 and sent as it is. Text with no number gives 1.
    for (const Case& c : cases) {
        log_.Clear();
        trigger_->TimeLengthTyped(c.typed);
        EXPECT_EQ(log_.Calls(), Calls{Call("SetRollModeTimeLength", {c.sent})}) << c.typed;
        EXPECT_EQ(trigger_->TimeLengthText(), c.shown) << c.typed;
    }
    trigger_->TimeLengthStep(true);
    // The last typed "q" applied 1, so one step up gives 2.
    EXPECT_EQ(trigger_->TimeLength(), 2);
}

TEST_F(TimeTriggerTest, FirstConditionSourcesShowTheirMarkerAndResendTheLevel) {
    Build();
    log_.Clear();
    trigger_->ToggleSource(kFirstCondition, kA);
    // Turning A on sends the source, then channel 0's level, 128 here, and shows its marker.
    EXPECT_EQ(log_.Calls(), (Calls{"SetTriggerSource(0,0,1)", "SetTrigger(0,128)"}));
    EXPECT_TRUE(display_->LevelMarkShown(0));
    // Reloading an unchanged source sends only the level.
    Store("SCOPE.INI", "[Trigger]\nTrigger_A=On\n");
    trigger_->SetSourceState(kFirstCondition, kA, 1);
    log_.Clear();
    trigger_->SetSourceState(kFirstCondition, kA, 1);
    EXPECT_EQ(log_.Calls(), Calls{"SetTrigger(0,128)"});
    log_.Clear();
    trigger_->ToggleSource(kFirstCondition, kE);
    // E has no level, so only its source is sent.
    EXPECT_EQ(log_.Calls(), Calls{"SetTriggerSource(4,0,1)"});
    log_.Clear();
    trigger_->Reapply();
    // Reapply sends the levels of channels 0 and 1 but not the sources.
    EXPECT_EQ(log_.Calls(), (Calls{"SetTrigger(0,128)", "SetTrigger(1,128)"}));
}

TEST_F(TimeTriggerTest, SlopesAndTriggerFiltersSendTheirState) {
    Build();
    log_.Clear();
    trigger_->ToggleSlope(kFirstCondition, kB);
    trigger_->ToggleSlope(kSecondCondition, kE);
    trigger_->ToggleTriggerFilter(1);
    trigger_->ToggleTriggerFilter(1);
    // A slope press sends source, condition and the new state; source E is 4 and the second
    // condition is 1. The trigger filter starts on, so its first press sends 0 and its second
    // sends 1.
    EXPECT_EQ(log_.Calls(), (Calls{"SetTriggerLogic(1,0,1)", "SetTriggerLogic(4,1,1)", "SetTF(1,0)",
                                   "SetTF(1,1)"}));
}

TEST_F(TimeTriggerTest, LevelToMiddlePutsTheMarkerHalfwayBetweenTheTraceExtremes) {
    Build();
    trigger_->ToggleSource(kFirstCondition, kA);
    display_->ShowChannel(0, true);
    std::vector<uint8_t> a(kBufferBytes), b(kBufferBytes);
    // Unzoomed, each column shows 64 samples: the left half of the screen at 200, the right at 40.
    for (int i = 0; i < kBufferBytes; ++i) {
        a[i] = i < 16000 ? 200 : 40;
    }
    display_->MoveLevelMark(0, 127);
    display_->Paint();
    // Before the first record the shown trace is the empty buffer: the level stays.
    trigger_->LevelToMiddle();
    EXPECT_EQ(display_->LevelMark(0), 127);
    // From here on the display takes the buffers as recorded data.
    display_->NoteRecordAcquired();
    // Nor does a flat trace, such as one pinned to the bottom of the screen.
    std::vector<uint8_t> flat(kBufferBytes, 0);
    display_->SetData(flat.data(), b.data(), 0, 0, 0, false);
    display_->Paint();
    ASSERT_TRUE(display_->GetTraceStats(0).Shown);
    trigger_->LevelToMiddle();
    EXPECT_EQ(display_->LevelMark(0), 127);
    display_->SetData(a.data(), b.data(), 0, 0, 0, false);
    display_->Paint();
    // Here the row is 255 minus the value: 200 is row 55 and 40 is row 215.
    ASSERT_EQ(display_->GetTraceStats(0).Minimum, 55);
    ASSERT_EQ(display_->GetTraceStats(0).Maximum, 215);
    trigger_->LevelToMiddle();
    // Display rows 55 (200) and 215 (40): the middle is 135.
    EXPECT_EQ(display_->LevelMark(0), 135);
}

TEST_F(TimeTriggerTest, HoldStopsTheAcquisition) {
    Build();
    // Hold stops acquisition and marks hold as active. A second press undoes both.
    trigger_->ToggleHold();
    EXPECT_FALSE(hooks_.acquisitionEnabled);
    EXPECT_TRUE(hooks_.holdActive);
    trigger_->ToggleHold();
    EXPECT_TRUE(hooks_.acquisitionEnabled);
    EXPECT_FALSE(hooks_.holdActive);
}

TEST_F(TimeTriggerTest, TriggerLampClassifiesTheFillOnlyAtEquivalentTime) {
    struct Case {
        int fillA, fillB;
        bool shownA, shownB;
        int code, second;
    } cases[] = {
        {49, 50, true, false, 8, 0},
        {50, 94, false, true, 9, 0},
        {95, 10, true, true, 6, 8},
        {94, 95, false, false, 9, 6},
    };
    // A fill below 50 gives code 8, 50 to 94 gives code 9, and 95 and up gives code 6. With one
    // channel shown, only its code is given and the second code is 0. With both channels shown, or
    // neither, A's code comes first and B's second.
    for (const Case& c : cases) {
        Build();
        display_->ShowChannel(0, c.shownA);
        display_->ShowChannel(1, c.shownB);
        display_->Paint();
        ScopeStatusBlock status{};
        status.EtsFill[0] = static_cast<uint8_t>(c.fillA);
        status.EtsFill[1] = static_cast<uint8_t>(c.fillB);
        bar_->MoveTo(14);
        trigger_->RefreshTriggerLamp(status);
        EXPECT_EQ(trigger_->TriggerLampCode(), kLampRed); // unchanged in real time
        bar_->MoveTo(18);
        trigger_->RefreshTriggerLamp(status);
        EXPECT_EQ(trigger_->TriggerLampCode(), c.code) << c.fillA;
        EXPECT_EQ(trigger_->TriggerLampSecondCode(), c.second) << c.fillA;
    }
}

TEST_F(TimeTriggerTest, EveryKeyIsWrittenAndRestored) {
    Build();
    bar_->MoveTo(10);
    trigger_->ToggleSlope(kFirstCondition, kA);
    trigger_->ToggleSlope(kSecondCondition, kB);
    trigger_->ToggleSource(kFirstCondition, kB);
    trigger_->ToggleSource(kSecondCondition, kE); // also turns the filter on
    trigger_->ToggleCounter();
    trigger_->ToggleMode();
    trigger_->ToggleMode(); // mode 2
    trigger_->ToggleHt();
    trigger_->HtLengthTyped("2048");
    trigger_->SelectFilterUnit(2);
    trigger_->FilterConstantEntered("7");
    trigger_->CounterConstantEntered("33");
    trigger_->TimeLengthTyped("44");
    // The unit is read after the entry because the shown unit can follow what the instrument kept,
    // as the filter tests show.
    const int unit = trigger_->FilterUnit();
    trigger_->SaveAll();
    bar_->Save();

    // After the rebuild from the saved file, every switch, every edit and the bar position must
    // come back.
    Build();
    EXPECT_EQ(trigger_->SlopeState(kFirstCondition, kA), 1);
    EXPECT_EQ(trigger_->SlopeState(kSecondCondition, kB), 1);
    EXPECT_EQ(trigger_->SlopeState(kFirstCondition, kB), 0);
    EXPECT_EQ(trigger_->SourceState(kFirstCondition, kB), 1);
    EXPECT_EQ(trigger_->SourceState(kFirstCondition, kA), 0);
    EXPECT_EQ(trigger_->SourceState(kSecondCondition, kE), 1);
    EXPECT_EQ(trigger_->FilterState(), 1);
    EXPECT_EQ(trigger_->CounterState(), 1);
    EXPECT_EQ(trigger_->ModeInForce(), 2);
    EXPECT_EQ(trigger_->HtState(), 1);
    EXPECT_EQ(trigger_->HtLength(), 2048);
    EXPECT_EQ(trigger_->FilterUnit(), unit);
    EXPECT_EQ(trigger_->CounterConstant(), 33);
    EXPECT_EQ(trigger_->TimeLength(), 44);
    EXPECT_EQ(bar_->Position(), 10);
}

TEST_F(TimeTriggerTest, StoredValuesOutOfRangeGiveTheirFallbacks) {
    Store("SCOPE.INI", "[Trigger]\nMode=9\nHT_length=1\nFilter_const=-5\nFilterTime=8\n"
                       "Counter_const=0\nTime=-4\n");
    // The panels are built without set-up, so only the trigger panel's SetUp reads the file, and
    // it runs after the range is set.
    Build(false);
    bar_->SetRangeForMode(false);
    trigger_->SetUp();
    EXPECT_EQ(trigger_->ModeInForce(), 0);
    // The HT length of 1 falls back to 512, the counter constant of 0 to 1, and the time length of
    // -4 to 1.
    EXPECT_EQ(trigger_->HtLength(), 512);
    EXPECT_EQ(trigger_->CounterConstant(), 1);
    EXPECT_EQ(trigger_->TimeLength(), 1);
    const Calls timeConstants = log_.Only("SetTimeTriggerConstant");
    ASSERT_FALSE(timeConstants.empty());
    // Filter_const -5 falls back to 3; FilterTime 8 to microseconds.
    EXPECT_NE(std::find(timeConstants.begin(), timeConstants.end(), "SetTimeTriggerConstant(3001)"),
              timeConstants.end());
}

TEST_F(TimeTriggerTest, SetUpSendsTheStoredTriggerSetUp) {
    Store("SCOPE.INI", "[Trigger]\nTrigger_A=On\nTriggerLogicA=LowHi\nTrigger_0=100\n");
    Build(false);
    bar_->SetRangeForMode(false);
    log_.Clear();
    trigger_->SetUp();
    const Calls& calls = log_.Calls();
    const Calls expectedStart = {"SetTriggerLogic(0,0,1)", "SetTriggerLogic(1,0,0)",
                                 "SetTriggerLogic(4,0,0)", "SetTriggerSource(0,0,1)"};
    ASSERT_GE(calls.size(), expectedStart.size());
    // The slope logic for A, B and E is sent first, with A on from LowHi and B and E off, and then
    // A's source.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4), expectedStart);
    // Both trigger filters are sent as on although no key is stored for them.
    EXPECT_EQ(log_.Only("SetTF"), (Calls{"SetTF(0,1)", "SetTF(1,1)"}));
    // The mode is sent once, as 0.
    EXPECT_EQ(log_.Only("SetTriggerMode"), Calls{"SetTriggerMode(0)"});
}

} // namespace
} // namespace k740
