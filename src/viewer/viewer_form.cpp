// The viewer main form's decisions: open, update, read-outs, channel choice and copy.
#include "viewer/viewer_form.h"

#include "viewer/roll_labels.h"
#include "viewer/roll_recording.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace k740 {

// Multiplying by 100 before dividing keeps whole percents exact: max 200 and progress 50 give 5000
// / 200 = 25.
int ProgressPercent(int64_t max, int64_t progress) {
    // A progress past its maximum shows 0 rather than more than 100, and a zero or negative
    // maximum also gives 0, so the division below never divides by zero.
    if (max < progress || max <= 0) {
        return 0;
    }
    return static_cast<int>(RoundHalfEven(progress * 100, max));
}

// Now and Sleep default to the steady clock in milliseconds and to a real sleep; both are public
// and can be replaced after construction.
ViewerForm::ViewerForm() {
    Now = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    Sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    // The screen keeps pointers to this form's own two sources.
    screen_.SetDataSources(&a_, &b_);
    // One handler serves both sources and the screen, so every progress report reaches SetProgress
    // through ProgressPercent.
    const auto progress = [this](int64_t max, int64_t done) { Progress(max, done); };
    a_.ProgressHandle = progress;
    b_.ProgressHandle = progress;
    screen_.ProgressHandle = progress;
}

void ViewerForm::Status(const std::string& text) {
    // Each window callback is optional, and calling an empty std::function would throw
    // bad_function_call.
    if (SetStatusText) {
        SetStatusText(text);
    }
}

void ViewerForm::Progress(int64_t max, int64_t progress) {
    if (SetProgress) {
        SetProgress(ProgressPercent(max, progress));
    }
}

bool ViewerForm::OpenRecordingNamed(const std::string& name) {
    // The timing covers the whole open, including any retries that OpenRecording waits out through
    // Sleep.
    const int64_t started = Now();
    const std::string base = RemoveExtension(name);
    const bool opened = OpenRecording(
        base, a_, b_, [this](const std::string& t) { Status(t); }, Sleep);
    // The screen is attached even when neither channel opened.
    screen_.Attach();
    if (ReadoutsChanged) {
        ReadoutsChanged();
    }
    Status("");
    if (SetProgress) {
        SetProgress(0);
    }
    const int64_t took = Now() - started;
    // Opening always sets a one-second timer and enables it only when autoupdate is on.
    timerInterval_ = 1000;
    timerEnabled_ = autoupdate_;
    if (TimerChanged) {
        TimerChanged(timerEnabled_, timerInterval_);
    }
    // An open slower than 6000 ms turns off timed updates, and the user then updates on request;
    // an open of 700 ms puts the first update 7000 ms later.
    updateOnRequest_ = took > kUpdateOnRequestMs;
    nextUpdate_ = Now() + 10 * took;
    // A failed name stays pending for TimerTick to retry, and a success clears any earlier pending
    // name.
    pending_ = opened ? std::string() : name;
    updateNotNecessary_ = false;
    RefreshUpdateText();
    return opened;
}

void ViewerForm::UpdateNow() {
    const int64_t started = Now();
    Status("Updating channel A ...");
    // Each channel is reloaded only if its file has grown; the results decide below whether
    // anything is redrawn.
    const bool grewA = a_.ReloadIfGrown();
    Status("Updating channel B ...");
    const bool grewB = b_.ReloadIfGrown();
    CutToShorter(a_, b_);
    Status("Generating preview ...");
    // Only growth redraws the screen and the read-outs; otherwise the update text says no update
    // was needed.
    if (grewA || grewB) {
        screen_.Refresh();
        updateNotNecessary_ = false;
        if (ReadoutsChanged) {
            ReadoutsChanged();
        }
    } else {
        updateNotNecessary_ = true;
    }
    Status("");
    const int64_t took = Now() - started;
    // The next update comes after 20 times this one's length: an update of 300 ms schedules the
    // next 6000 ms later.
    nextUpdate_ = Now() + 20 * took;
    updateOnRequest_ = took > kUpdateOnRequestMs;
    RefreshUpdateText();
}

void ViewerForm::TimerTick() {
    // A pending name takes the whole tick, and growth and updates wait until an open has
    // succeeded.
    if (!pending_.empty()) {
        OpenRecordingNamed(pending_);
        RefreshUpdateText();
        return;
    }
    const int64_t now = Now();
    // Growth is measured again at most once per 1000 ms of Now.
    if (now - lastGrowth_ >= 1000) {
        a_.RemeasureGrowth();
        b_.RemeasureGrowth();
        lastGrowth_ = now;
    }
    // A timed update needs all four conditions: due, autoupdate on, not switched to on-request,
    // and a recording attached.
    if (now >= nextUpdate_ && autoupdate_ && !updateOnRequest_ && screen_.Attached()) {
        UpdateNow();
    }
    RefreshUpdateText();
}

void ViewerForm::SetAutoupdate(bool on) {
    autoupdate_ = on;
    // With nothing attached or pending, only the flag changes; the next open reads it to enable
    // the timer.
    if (screen_.Attached() || !pending_.empty()) {
        timerEnabled_ = on;
        if (TimerChanged) {
            TimerChanged(timerEnabled_, timerInterval_);
        }
    }
    RefreshUpdateText();
}

std::string ViewerForm::UpdateText() const {
    // The checks run in priority order, so a pending name hides the update state and autoupdate
    // off hides both.
    if (!autoupdate_) {
        return "Autoupdate off";
    }
    if (!pending_.empty()) {
        return "Checking file every second ...";
    }
    if (updateNotNecessary_) {
        return "Update not necessary";
    }
    if (updateOnRequest_) {
        return "Update on request";
    }
    const int64_t left = nextUpdate_ - Now();
    if (left < 1000) {
        return "Update in less than 1 second";
    }
    // Whole seconds are cut down: 2500 ms left shows "Update in 2 seconds", and anything under
    // 1000 ms, including an overdue update, gets the text above.
    return "Update in " + std::to_string(left / 1000) + " seconds";
}

void ViewerForm::RefreshUpdateText() {
    const std::string text = UpdateText();
    // UpdateText never returns an empty string, so the first call always writes because
    // updateText_ starts empty.
    if (text != updateText_) {
        updateText_ = text;
        if (SetUpdateText) {
            SetUpdateText(text);
        }
    }
}

void ViewerForm::ChooseChannels(ChannelChoice choice) {
    channels_ = choice;
    // Both enables both channels, and each single choice enables only its own channel.
    const bool wantA = choice != ChannelChoice::ChannelB;
    const bool wantB = choice != ChannelChoice::ChannelA;
    // The screen is shown again only when a channel's enabled state really changes, but the choice
    // is stored every time.
    if (a_.Enabled() != wantA || b_.Enabled() != wantB) {
        a_.SetEnabled(wantA);
        b_.SetEnabled(wantB);
        screen_.ShowChannels();
    }
}

void ViewerForm::ChooseDisplayType(TDisplayType type) {
    screen_.SetDisplayType(type);
    Status("Computing preview ...");
    screen_.Redraw();
    Status("");
}

ViewerReadouts ViewerForm::Readouts() {
    ViewerReadouts r;
    // Without an attached screen, every read-out keeps "N/A".
    if (!screen_.Attached()) {
        return r;
    }
    TRollDataSource* time = screen_.TimeSource();
    const int64_t t1 = time->TimeOfMicroseconds(screen_.VerticalSample(0));
    const int64_t t2 = time->TimeOfMicroseconds(screen_.VerticalSample(1));
    // The delta is the absolute time between the two vertical cursors, followed by each cursor's
    // own time.
    r.time = {FormatRollTime(std::llabs(t2 - t1), true), FormatRollTime(t1, true),
              FormatRollTime(t2, true)};
    const int h1 = screen_.HorizontalValue(0);
    const int h2 = screen_.HorizontalValue(1);
    const int h3 = screen_.HorizontalValue(2);
    for (int channel : {kChannelA, kChannelB}) {
        const TRollDataSource& source = channel == kChannelA ? a_ : b_;
        if (!source.Ready()) {
            continue;
        }
        // Horizontal cursor positions are in steps; this factor turns each difference into volts
        // before the channel's unit conversion.
        const double k = screen_.VoltsPerStepOf(channel);
        // The first read-out is unsigned, while H1-H3 and H2-H3 keep their sign.
        r.channel[static_cast<size_t>(channel)] = {
            ConvertForChannel(units_, channel, std::abs(h1 - h2) * k),
            ConvertForChannel(units_, channel, (h1 - h3) * k),
            ConvertForChannel(units_, channel, (h2 - h3) * k)};
    }
    return r;
}

bool ViewerForm::CopyNeedsQuestion() const {
    return std::max(a_.SampleCount(), b_.SampleCount()) > kClipboardQuestionSamples;
}

std::string ViewerForm::CopyText() {
    const bool withA = a_.Ready();
    const bool withB = b_.Ready();
    // With neither channel ready the clipboard text is empty.
    if (!withA && !withB) {
        return {};
    }
    // Starting from the largest value lets a single ready channel set n alone, and with two
    // channels the shorter one limits the rows.
    uint64_t n = UINT64_MAX;
    if (withA) {
        n = std::min(n, a_.SampleCount());
    }
    if (withB) {
        n = std::min(n, b_.SampleCount());
    }
    std::string text;
    // This reserves about ten characters per row.
    text.reserve(static_cast<size_t>(n) * 10);
    constexpr uint64_t kChunk = 65536;
    std::vector<uint8_t> sa(kChunk);
    std::vector<uint8_t> sb(kChunk);
    // Samples are read in 64 KiB chunks into two reused buffers, so memory does not grow with the
    // recording.
    for (uint64_t first = 0; first < n; first += kChunk) {
        const uint64_t count = std::min(kChunk, n - first);
        if (withA) {
            a_.ReadSamples(first, count, sa.data());
        }
        if (withB) {
            b_.ReadSamples(first, count, sb.data());
        }
        // Each row is A, a tab, B and CRLF, and a missing channel leaves its column empty but
        // keeps the tab: A 12 and B 200 give "12\t200\r\n".
        for (uint64_t i = 0; i < count; ++i) {
            if (withA) {
                text += std::to_string(sa[i]);
            }
            text += '\t';
            if (withB) {
                text += std::to_string(sb[i]);
            }
            text += "\r\n";
        }
    }
    return text;
}

} // namespace k740
