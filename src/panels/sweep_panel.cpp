// The time base and sweep panel's model.
#include "panels/sweep_panel.h"

#include <algorithm>

#include "display/readout.h"
#include "display/tdisplay.h"
#include "panels/edit_text.h"
#include "panels/time_base_bar.h"
#include "settings/settings_keys.h"

namespace k740 {

// 64 gives "1:1" without the leading space; any step outside the seven listed, such as 0 or 3,
// gives " 1:1" with it.
std::string SweepStepLabel(int step) {
    switch (step) {
    case 64:
        return "1:1";
    case 32:
        return " 1:2";
    case 16:
        return " 1:4";
    case 8:
        return " 1:8";
    case 4:
        return " 1:16";
    case 2:
        return " 1:32";
    case 1:
        return " 1:64";
    default:
        return " 1:1";
    }
}

// 16 gives 32; 32 and 64 stay as they are; any other value, such as 0 or 3, becomes 64, the
// no-zoom step.
int SweepStepPlus(int step) {
    switch (step) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
        return step * 2;
    case 32:
    case 64:
        return step;
    default:
        return 64;
    }
}

// 64 gives 32; 1 and any other value give 1, so repeated minus clicks stop at 1.
int SweepStepMinus(int step) {
    switch (step) {
    case 2:
    case 4:
    case 8:
    case 16:
    case 32:
    case 64:
        return step / 2;
    default:
        return 1;
    }
}

int PeakModeOf(int f0, int f1, int f2) {
    // Any nonzero flag counts as on, with f0 as bit 0. Example: maximum and mean on (1, 1, 0) make
    // 0b011, mode 4; none on, all on, or maximum with minimum all give mode 5.
    const int bits = (f2 != 0) << 2 | (f1 != 0) << 1 | (f0 != 0);
    switch (bits) {
    case 0b001:
        return 0;
    case 0b010:
        return 1;
    case 0b100:
        return 2;
    case 0b110:
        return 3;
    case 0b011:
        return 4;
    default:
        return 5;
    }
}

// ---- scroll bar ----

void SweepScroll::SetUp() {
    SetPosition(startAtEnd_ ? kSweepEnd : 0);
}

int SweepScroll::ViewStart() const {
    // The view spans ScreenWidth times zoom samples. The start is held back so the view ends by
    // kSweepEnd, and it is 0 when the view is longer than memory.
    return std::max(0, std::min(position_, kSweepEnd - ScreenWidth * zoom_));
}

void SweepScroll::SetPosition(int position) {
    position_ = std::clamp(position, 0, kSweepEnd);
    if (zoom_ == kSweepNoZoom) {
        // The whole memory is shown: the marker tells where the zoomed view would lie.
        display_.MarkMemoryWindow(position_, offset_ == kSweepNoZoom ? 0 : offset_);
    }
    display_.SetScroll(ViewStart(), false);
    if (readout_ != nullptr) {
        // The display's columns are zoom samples wide.
        readout_->SetViewOffset(ViewStart() / zoom_);
    }
    // Counts 512 samples per block read, divided by the zoom: 4 blocks at zoom 8 give 256.
    hooks_.ShowViewLength(display_.BlocksToRead() * 512 / zoom_);
}

void SweepScroll::Notify(Notification what, int thumb) {
    // Steps scale with the zoom: a line is zoom samples and a page is 250 times zoom, so PageDown
    // from 1000 at zoom 4 asks for 2000. SetPosition clamps every result.
    int next = position_;
    switch (what) {
    case Notification::LineUp:
        next = position_ - zoom_;
        break;
    case Notification::LineDown:
        next = position_ + zoom_;
        break;
    case Notification::PageUp:
        next = position_ - kSweepPage * zoom_;
        break;
    case Notification::PageDown:
        next = position_ + kSweepPage * zoom_;
        break;
    case Notification::Top:
        next = 0;
        break;
    case Notification::Bottom:
        next = kSweepEnd;
        break;
    case Notification::ThumbPosition:
        next = thumb;
        break;
    }
    SetPosition(next);
}

void SweepScroll::Track(int thumb) {
    hooks_.HideHelpBubble();
    // While zoomed, dragging does not move the view; only the thumb-position notification does.
    if (zoom_ == kSweepNoZoom) {
        SetPosition(thumb);
    }
}

void SweepScroll::SetStartAtEnd(bool on) {
    startAtEnd_ = on;
    SetPosition(on ? kSweepEnd : 0);
}

// ---- panel ----

SweepPanel::SweepPanel(TDisplay& display, TimeBaseBar& timeBase, SweepHooks& hooks,
                       ReadoutModel* readout)
    : display_(display), timeBase_(timeBase), hooks_(hooks), scroll_(display, hooks, readout) {
    bSweep_.SetAction([this] { OnBSweep(); });
    plus_.SetAction([this] { OnStepPlus(); });
    minus_.SetAction([this] { OnStepMinus(); });
    for (int index = 0; index < 3; ++index) {
        peak_[index].SetAction([this, index] { OnPeak(index); });
    }
    fullMemory_.SetAction([this] { OnFullMemory(); });
}

void SweepPanel::SetUp() {
    LoadSettings();
    scroll_.SetUp();
    TogglePeak(1);
}

std::string SweepPanel::MemoryLengthText() const {
    return DecimalText(display_.BlocksToRead() * 512);
}

void SweepPanel::ApplyZoom() {
    // With B-sweep off the zoom is 64, meaning no zoom, whatever the step.
    const int zoom = bSweep_.State() == 0 ? kSweepNoZoom : sweepStep_;
    display_.SetZoom(zoom);
    timeBase_.SetZoomSeries(zoom);
    stepLabel_ = SweepStepLabel(sweepStep_);
    scroll_.SetZoom(zoom);
    // The position is re-applied with offset 0 so it is clamped and redrawn for the new zoom. The
    // step then becomes the offset for later moves.
    scroll_.SetOffset(0);
    scroll_.SetPosition(scroll_.Position());
    scroll_.SetOffset(sweepStep_);
    display_.Invalidate(false);
}

void SweepPanel::ApplyStep(int step) {
    sweepStep_ = step;
    // Step 64 sets the B-sweep switch off without a click; a later minus step does not turn it on
    // again.
    if (step == kSweepNoZoom) {
        bSweep_.SetRaw(0);
        bSweep_.Repaint();
    }
    ApplyZoom();
}

void SweepPanel::ToggleBSweep() {
    bSweep_.Toggle();
}

void SweepPanel::OnBSweep() {
    if (hooks_.RollModeActive()) {
        return;
    }
    bSweep_.Flip();
    ApplyZoom();
}

void SweepPanel::StepPlus() {
    plus_.Toggle();
}

void SweepPanel::OnStepPlus() {
    if (hooks_.RollModeActive()) {
        return;
    }
    // At 32 and at 64 the plus button changes nothing.
    if (sweepStep_ != 32 && sweepStep_ != kSweepNoZoom) {
        ApplyStep(SweepStepPlus(sweepStep_));
    }
}

void SweepPanel::StepMinus() {
    minus_.Toggle();
}

void SweepPanel::OnStepMinus() {
    if (hooks_.RollModeActive()) {
        return;
    }
    ApplyStep(SweepStepMinus(sweepStep_));
}

void SweepPanel::SetPeakFlag(int index, int value) {
    peakFlag_[index] = value;
    peak_[index].SetRaw(value);
    peak_[index].Repaint();
    display_.SetPeakMode(PeakModeOf(peakFlag_[0], peakFlag_[1], peakFlag_[2]));
}

void SweepPanel::TogglePeak(int index) {
    peak_[index].Toggle();
}

void SweepPanel::OnPeak(int index) {
    if (hooks_.RollModeActive()) {
        return;
    }
    peak_[index].Flip();
    // Mean excludes the other two: its click forces it on and clears maximum and minimum, even if
    // it was already on. Maximum and minimum may be on together, and each clears mean.
    if (index == 1) {
        SetPeakFlag(1, 1);
        SetPeakFlag(0, 0);
        SetPeakFlag(2, 0);
    } else {
        SetPeakFlag(index, peak_[index].State());
        SetPeakFlag(1, 0);
    }
    // Clicking off the only lit maximum or minimum leaves no flag on, so switch 1 is toggled as
    // the fallback.
    if (peakFlag_[0] == 0 && peakFlag_[1] == 0 && peakFlag_[2] == 0) {
        peak_[1].Toggle();
        peak_[1].Repaint();
    }
}

void SweepPanel::ToggleFullMemory() {
    fullMemory_.Toggle();
}

void SweepPanel::OnFullMemory() {
    fullMemory_.Flip();
    display_.SetReadFullMemory(fullMemory_.State() != 0);
}

void SweepPanel::LoadSettings() {
    // The switch is set before the step so that ApplyZoom reads it. Any nonzero stored value means
    // on.
    bSweep_.SetRaw(ReadSetting(key::BSweep) != 0 ? 1 : 0);
    ApplyStep(ReadSetting(key::SweepStep));
}

void SweepPanel::SaveSettings() {
    WriteSetting(key::BSweep, bSweep_.State());
    WriteSetting(key::SweepStep, sweepStep_);
}

} // namespace k740
