// The main window: its template with the display, the read-outs, the device lists, the idle
// acquisition step and the three-second link test.
#include "app/shell/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QPushButton>

#include "app/cycle/cycle_flags.h"
#include "app/dialogs/message_box.h"
#include "app/dialogs/template_dialog.h"
#include "app/panel_views/channel_switches_view.h"
#include "app/panel_views/display_view.h"
#include "app/panel_views/file_roll_panels.h"
#include "app/panel_views/measuring_views.h"
#include "app/panel_views/readout_labels.h"
#include "app/panel_views/vertical_panel_view.h"
#include "app/resources/resource_library.h"
#include "app/startup/hardware_report.h"
#include "app/startup/layout_scale.h"
#include "app/startup/shell_flags.h"
#include "app/widgets/ttipix.h"
#include "ids/bitmap_ids.h"
#include "ids/control_ids.h"
#include "instrument/instrument_operations.h"
#include "instrument/instrument_state.h"
#include "remote/client_protocol.h"
#include "settings/colour_table.h"
#include "settings/pfile.h"
#include "settings/settings_keys.h"
#include "settings/settings_location.h"
#include "texts/texts.h"

namespace k740 {

namespace {
// LinkCheck runs on this period from SetUp on; while acquisition is disabled each tick returns at
// once.
constexpr int kLinkCheckMs = 3000;
// Client size used when no template loads; CreateChildren also centres the display in it when the
// template marks no display place.
constexpr int kClientWidth = 644;
constexpr int kClientHeight = 449;
// Answers of IsScopeCommunicationOK that LinkCheck acts on: 0 passes, and any other nonzero value
// besides these two only sets and clears the busy flag.
constexpr int kLinkNoAnswer = 2;
constexpr int kLinkServerLost = 3;
// Until the grid switch exists, a first start (no key stored yet) shows the grid.
bool KeyStored(const char* section, const char* key) {
    // At most 8 characters are read with an empty default, so a key that is absent and one stored
    // with an empty value both count as not stored.
    return !TPFile(section, ProfileFileName()).ReadString(key, 8, "").empty();
}
// The front panel has a fixed size around the fixed display: its text keeps the pixel size it was
// designed with (its point size at 96 dpi) when the desktop scales fonts, so captions stay
// inside their controls. On a high-DPI screen the whole window, text included, scales as one.
void KeepDesignedTextSize(QWidget& form) {
    QFont font = form.font();
    // pointSizeF is not positive when the font was given in pixels, and such a font is left alone.
    // Example: 9 pt becomes qRound(9 * 96 / 72) = 12 px.
    if (font.pointSizeF() > 0) {
        font.setPixelSize(qRound(font.pointSizeF() * 96.0 / 72.0));
        form.setFont(font);
    }
}

// The item that marks the display's place sets the factors by which every other item of the
// template is scaled (the display and its position sliders are placed in pixels later).
void FitTemplateToDisplay(QWidget& form) {
    // Without the place item nothing is scaled and the template keeps its designed geometry.
    const QWidget* place = ControlById<QWidget>(&form, kControlDisplayPlace);
    if (place == nullptr) {
        return;
    }
    const LayoutScale scale = MeasureDisplayPlace(place->width(), place->height());
    // Only direct children are scaled; items nested in them keep their positions and sizes inside
    // their scaled parent.
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        // Qt's left, top, width and height become edges for ScaleRect, then width and height again
        // for setGeometry.
        const LayoutRect r =
            ScaleRect({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()}, scale);
        child->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
}

} // namespace

TMainWindow::TMainWindow(DeviceRegistry& registry)
    : registry_(registry), readout_([this](int channel) {
          return view_ ? view_->Display().ChannelFunction(channel) : 0;
      }),
      settings_(broadcast_, [this] { update(); }) {
    // Without auto fill, the window colour set in the palette below would not be painted behind
    // the template.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);
    // LoadTemplate can give nullptr; either branch below fixes the window's size.
    form_ = LoadTemplate(kTemplateMainWindow, this);
    if (form_ != nullptr) {
        KeepDesignedTextSize(*form_);
        FitTemplateToDisplay(*form_);
        // The form sits at the client origin and the window is fixed to its scaled size.
        form_->move(0, 0);
        setFixedSize(form_->size());
    } else {
        // Without the resource library there is no template: room for the display alone.
        setFixedSize(kClientWidth, kClientHeight);
    }
}

TMainWindow::~TMainWindow() {
    // Device changes made while running reach the registry file only when the window is destroyed.
    registry_.WriteRegistry();
}

void TMainWindow::CreateChildren(const DisplayColours& colours, void* functionLibrary) {
    // Children go into the template form when it loaded, otherwise straight into the window.
    QWidget* parent = form_ ? form_ : this;
    // The template marks the display's place with an item of the display's size.
    QPoint displayAt((kClientWidth - ScreenWidth) / 2, (kClientHeight - ScreenHeight) / 2);
    // When the place item is found, only its position is used and the item is hidden.
    if (QWidget* strip = ControlById<QWidget>(parent, kControlDisplayPlace)) {
        displayAt = strip->pos();
        strip->hide();
    }
    // The window is passed three times, once for each role the view takes from it.
    view_ = new TDisplayView(parent, colours, *this, *this, *this);
    view_->setObjectName(QStringLiteral("id%1").arg(kControlDisplay));
    view_->move(displayAt);
    view_->setCursor(PointerById(kPointerDisplay));
    view_->show();
    // The cycle is built after the view because it works on the view's display; the window serves
    // it in five roles.
    cycle_ = std::make_unique<AcquisitionCycle>(
        view_->Display(), CycleLinks{records_, fft_, *this, *this, *this, *this, *this});
    // The label listener goes in before the panels, whose controls apply their stored keys as they
    // are made, so those first read-outs reach the labels.
    BindReadoutLabels();
    FillDeviceLists();
    CreatePanels(functionLibrary);
}

void TMainWindow::CreatePanels(void* functionLibrary) {
    QWidget* parent = form_ ? form_ : this;
    // The vertical panel comes first; its trigger sources and roll events are handed over once the
    // panels that own them exist.
    vertical_ = std::make_unique<VerticalPanel>(verticalOperations_, readout_, broadcast_);
    CreateVerticalPanelView(parent, *vertical_);
    // The switches reach the display and read-out, set the shape prediction flag and ask whether
    // roll mode is on.
    channels_ = std::make_unique<ChannelSwitches>(
        ChannelSwitches::Links{view_->Display(), readout_,
                               [](std::uint8_t on) { SetShapePrediction(on); },
                               [this] { return RollModeActive(); }},
        broadcast_);
    CreateChannelSwitchesView(parent, *channels_);
    // form_ is passed as it stands, possibly nullptr, not the fallback parent the other panels
    // get.
    measuring_ = std::make_unique<MeasuringViews>(form_, view_->Display(), readout_, broadcast_,
                                                  functionLibrary);
    // The measuring views switch channels and line mode only through these hooks, which
    // dereference channels_ made above.
    measuring_->SetChannelHooks(
        {[this](int channel, bool on) { channels_->Channel(channel).SetState(on ? 1 : 0); },
         [this] { return channels_->LineMode().State() != 0; },
         [this](bool on) { channels_->LineMode().SetState(on ? 1 : 0); }});
    channels_->SetChannelFunctions(*measuring_);
    broadcast_.Add(*view_);
    // The shell collects what the time and trigger panels may ask of the window; autoCentrePending
    // dereferences cycle_, which CreateChildren makes before this call.
    PanelShell shell;
    shell.setAcquisitionEnabled = [this](bool on) { SetAcquisitionEnabled(on); };
    shell.autoCentrePending = [this] { cycle_->RequestAutoCentreCompletion(); };
    // fileRoll_ is made before timeTrigger_ because the shell hands those panels a pointer to its
    // roll events.
    fileRoll_ = std::make_unique<FileRollPanels>(view_->Display(), readout_);
    shell.roll = &fileRoll_->Events();
    shell.followRollSpeed = [this] { fileRoll_->FollowTimeBase(); };
    shell.endRollMode = [this] { fileRoll_->EndRollMode(); };
    timeTrigger_ =
        std::make_unique<TimeTriggerPanels>(parent, view_->Display(), &readout_, std::move(shell));
    timeTrigger_->SetUp();
    // After SetUp, each receiver the time and trigger panels report joins the broadcast.
    for (SettingsReceiver* receiver : timeTrigger_->Receivers()) {
        broadcast_.Add(*receiver);
    }
    vertical_->SetTriggerSources(timeTrigger_->Trigger());
    vertical_->SetRollEvents(fileRoll_->Events());
    // Attach comes last, once the time and trigger, vertical and channel panels it is given all
    // exist.
    fileRoll_->Attach(parent, *timeTrigger_, *vertical_, *channels_);
    tipix_ = new TTipix(this);
    // The bubble takes the parent's font, so it has the pixel size KeepDesignedTextSize gave the
    // template text.
    tipix_->setFont(parent->font());
}

void TMainWindow::ShowBubbleIfIdle() {
    // tipix_ stays nullptr until CreatePanels runs.
    if (tipix_ != nullptr) {
        tipix_->ShowIfIdle();
    }
}

void TMainWindow::BindReadoutLabels() {
    // The labels are made on form_, which is nullptr without a template.
    readoutLabels_ = std::make_unique<ReadoutLabels>(form_);
    readout_.SetControlListener(
        [this](const ReadoutControl& control) { readoutLabels_->Show(control); });
    ShowColours();
}

void TMainWindow::ShowColours() {
    const ColourValues& colours = ColourTable();
    // One colour bar per channel, coloured from slot TraceA plus the channel index as six
    // zero-padded hex digits, e.g. 0xFF00 gives #00ff00; a bar the template lacks is skipped.
    for (int ch = 0; ch < 2; ++ch) {
        if (QPushButton* bar = ControlById<QPushButton>(form_, kControlChannelColour[ch])) {
            bar->setStyleSheet(
                QString("QPushButton { background: #%1; border: none; "
                        "border-top: 1px solid white; }")
                    .arg(colours[Index(ColourSlot::TraceA) + ch], 6, 16, QChar('0')));
            bar->setFocusPolicy(Qt::NoFocus);
        }
    }
    update();
}

void TMainWindow::ShowDeviceList(const std::vector<std::string>& names, int selected) {
    // Both lists get the same names, each cut to 15 characters, and the same selection; a list the
    // template lacks is skipped.
    for (QComboBox* list : {ControlById<QComboBox>(form_, kControlDeviceInUse),
                            ControlById<QComboBox>(form_, kControlOtherDevices)}) {
        if (list == nullptr) {
            continue;
        }
        list->clear();
        for (const std::string& name : names) {
            list->addItem(QString::fromStdString(name).left(15));
        }
        list->setCurrentIndex(selected);
    }
}

void TMainWindow::FillDeviceLists() {
    // Only the in-use list is remembered and connected; the other list is only filled.
    deviceList_ = ControlById<QComboBox>(form_, kControlDeviceInUse);
    ShowDeviceList(registry_.DeviceNames(), registry_.IndexInUse());
    if (deviceList_ != nullptr) {
        // activated fires on each choice by the user, the entry already in use included, so that
        // choice re-initialises the device too; the last status is reset after the switch.
        connect(deviceList_, &QComboBox::activated, this, [this](int index) {
            SwitchDevice(index);
            cycle_->ResetLastStatus();
        });
    }
}

void TMainWindow::ApplyStoredSettings() {
    TDisplay& display = view_->Display();
    // Change on the time-base bar sends the time base again.
    timeTrigger_->Bar().Change();
    // Cursors V1 and V2 are stored at their display position, all others as 255 minus it, e.g.
    // position 55 becomes 200.
    for (int i = 0; i < kCursors; ++i) {
        readout_.StoreCursor(i, i == CursorV1 || i == CursorV2 ? display.CursorPos(i)
                                                               : 255 - display.CursorPos(i));
    }
    // The grid is switched on only when no grid key is stored.
    if (!KeyStored("Cursor", "Grid")) {
        measuring_->Cursors().Grid().SetState(1);
    }
}

bool TMainWindow::SetUp() {
    connect(&linkTimer_, &QTimer::timeout, this, [this] { LinkCheck(); });
    linkTimer_.start(kLinkCheckMs);
    settings_.LoadDefault();
    // Without a template the family is empty and the font check is skipped.
    const QString family = form_ ? form_->font().family() : QString();
    if (!family.isEmpty() && !QFontDatabase::hasFamily(family)) {
        ShowStopMessage("Error !", QString("Dialog font \n\"%1\" is missing .\n\nUnable to "
                                           "continue !")
                                       .arg(family)
                                       .toStdString());
        // A missing font stops start-up: InitMainWindow returns this false.
        return false;
    }
    return true;
}

bool TMainWindow::AcquisitionStep() {
    // Before CreateChildren there is no cycle, so no step and nothing new.
    if (!cycle_) {
        return false;
    }
    // The count before the step tells whether this step took a record.
    const uint64_t recordsBefore = cycle_->RecordsTaken();
    // The step gets the display changes gathered since the last step.
    const bool fresh = cycle_->Step(view_->TakeChange());
    timeTrigger_->RefreshTriggerLamp();
    // What the step itself drew is no change for the next one to act on.
    view_->TakeChange();
    // Record listeners hear only of records taken outside roll mode.
    if (cycle_->RecordsTaken() != recordsBefore && !RollModeActive()) {
        for (const std::function<void()>& listener : recordListeners_) {
            listener();
        }
    }
    return fresh;
}

RecordSnapshot TMainWindow::CurrentRecord() const {
    RecordSnapshot snapshot;
    snapshot.timeBase = TimeBaseIndex;
    const TDisplay& display = view_->Display();
    // In roll mode the trace buffers hold the samples streaming to the recordings, not a record.
    const bool isRecord = !RollModeActive();
    // In roll mode both buffers stay nullptr and both counts are 0.
    const uint8_t* buffers[2] = {isRecord ? display.LastDataA() : nullptr,
                                 isRecord ? display.LastDataB() : nullptr};
    for (int ch = 0; ch < 2; ++ch) {
        ChannelRecord& record = snapshot.channels[static_cast<size_t>(ch)];
        record.shown = display.ChannelShown(ch);
        record.samples = buffers[ch];
        // The count is the blocks read times 512 samples, e.g. 4 blocks give 2048.
        record.count =
            buffers[ch] != nullptr ? static_cast<size_t>(CurrentBlocksToRead()) * 512 : 0;
        // Before the vertical panel exists the range comes from the instrument state.
        record.range = vertical_ ? vertical_->Range(ch) : InstrumentState.Range[ch];
        record.probeSeries = ProbeIndex(ch);
        record.dc = InstrumentState.DcCoupling[ch] != 0;
        record.scale = ScaleOf(record.range, record.probeSeries, snapshot.timeBase);
    }
    return snapshot;
}

void TMainWindow::LinkCheck() {
    if (!AcquisitionEnabled()) {
        return;
    }
    const int r = IsScopeCommunicationOK();
    // 0 means the link answers; a check already in progress is not entered again.
    if (r == 0 || linkCheckBusy_) {
        return;
    }
    // exec() below runs a nested event loop in which the timer can fire again; this flag makes
    // those calls return at once.
    linkCheckBusy_ = true;
    if (r == kLinkNoAnswer) {
        // The cable check dialog shows when its template loads, else a message; either way
        // communication is restored and the display redrawn in full.
        if (std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateCableCheck, this)) {
            dialog->exec();
        } else {
            ShowStopMessage(CaptionById(1010), "The instrument does not answer. Check the cable "
                                               "and the power supply of the instrument.");
        }
        RestoreCommunication();
        view_->Display().Invalidate(true);
    } else if (r == kLinkServerLost) {
        ShowStopMessage("Error - Disconnected", "Connection with SignalHub lost !");
        // exit(1) ends the event loop, so QApplication::exec in Run returns 1.
        QApplication::exit(1);
    }
    linkCheckBusy_ = false;
}

void TMainWindow::SetStatusLed(int state) {
    timeTrigger_->SetStatusLed(state);
}
int TMainWindow::TriggerMode() const {
    return timeTrigger_->TriggerMode();
}
int TMainWindow::StartButtonState() const {
    return timeTrigger_->StartButtonState();
}
void TMainWindow::SetStartButtonState(int state) {
    timeTrigger_->SetStartButtonState(state);
}
// The trigger panel has no second lamp yet.
void TMainWindow::ResetSecondLed() {}
// The setup panel is the data file panel; its automatic box saves each record in single and
// manual trigger mode.
bool TMainWindow::AutoSetupOn() const {
    // false until the data file panel exists.
    return fileRoll_ && fileRoll_->SavesEachRecord();
}
void TMainWindow::RunSetupAction() {
    fileRoll_->SaveRecord();
}
void TMainWindow::AutoCentreDone(int rangeA, int rangeB) {
    if (vertical_) {
        vertical_->CentringDone(rangeA, rangeB);
    }
}
int TMainWindow::ProbeIndex(int channel) const {
    // Probe index 0 until the vertical panel exists.
    return vertical_ ? vertical_->Probe(channel) : 0;
}

// The function host keeps nothing of the instrument it ran with (its offsets come from the
// panels' sliders), so a device change leaves it nothing to redo.
void TMainWindow::RefreshFunctions() {}

void TMainWindow::MoveTimeBar(int position) {
    timeTrigger_->MoveTimeBar(position);
}

void TMainWindow::SetSweepStep(int step) {
    timeTrigger_->Sweep().SetStep(step);
}

void TMainWindow::SetNextTriggerMode(int mode) {
    timeTrigger_->Trigger().SetNextMode(mode);
}

void TMainWindow::SetRangeIndex(int channel, int range) {
    if (vertical_) {
        vertical_->SetRange(channel, range);
    }
}

void TMainWindow::ShowChatText() {
    // With no handler set, the received text is not read.
    if (chatHandler_) {
        chatHandler_(ReceivedChatText());
    }
}

void TMainWindow::SetBusyPointer(bool busy) {
    // The controls have no pointer of their own: they show the one of their top window.
    if (busy) {
        // The wait pointer is set on the top window so every control shows it; unsetCursor gives
        // them back the default.
        window()->setCursor(Qt::WaitCursor);
    } else {
        window()->unsetCursor();
    }
    // The display view's children get the matching pointer by id as well.
    view_->SetChildCursor(busy ? kPointerHourglass : kPointerArrow);
}

void TMainWindow::RollAppend(const uint8_t* a, const uint8_t* b, int count, bool lost) {
    // The block goes to the roll panels and the view is repainted to show it.
    fileRoll_->Sink(a, b, count, lost);
    view_->update();
}
// The roll chart moves only with new blocks.
void TMainWindow::RollIdle() {}

void TMainWindow::SwitchDevice(int index) {
    TDevice* device = registry_.DeviceAt(index);
    // An index with no device changes nothing, not even the index in use.
    if (device == nullptr) {
        return;
    }
    registry_.SetIndexInUse(index);
    registry_.SelectDevice(device);
    // k740::DemoMode is the process-wide flag; unqualified, the name would find this class's
    // member DemoMode().
    ReportInitHardware(registry_.DeviceAddress(), 0, &InitHardware, &ShowStopMessage,
                       k740::DemoMode);
    ResendSettings();
    view_->Display().Invalidate(true);
}

void TMainWindow::ResendSettings() {
    // Stored settings go first, then the vertical panel and channel switches send theirs again.
    ApplyStoredSettings();
    vertical_->Reapply();
    channels_->Reapply();
}

} // namespace k740
