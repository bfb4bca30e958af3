// The measurements window: its table, the choice menu kept in the settings file, and the log
// buttons; the values and the log come from the toolkit-free analysis layer.
#include "app/dialogs/measurements_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/dialogs/message_box.h"
#include "platform/clock.h"
#include "settings/pfile.h"
#include "settings/settings_location.h"
#include "texts/texts.h"

namespace k740 {

namespace {

// Text ids of the window's strings; Text supplies the English fallback when the id yields no text.
constexpr int kTitleText = 7200;
constexpr int kLogButtonText = 7201;
constexpr int kStopLogText = 7202;
constexpr int kChooseText = 7203;
constexpr int kLogCaption = 7204;
constexpr int kLogFailedText = 7205;
constexpr int kLogNotCreatedText = 7206;
constexpr int kLoggingToText = 7209;
// While a log is open, its Tick is called every 200 ms with the window's elapsed time.
constexpr int kLogTickMs = 200;
// At most 256 characters of the stored choice text are read.
constexpr size_t kChoiceTextSize = 256;
// Values that Clipped reports are drawn in this red.
const QColor kClippedColour(0xFF, 0, 0);

QString Text(int id, const char* fallback) {
    const char* text = TextById(id);
    return QString::fromUtf8(*text != '\0' ? text : fallback);
}

// Reads the choice text from the measurements section of the profile file. An absent key passes
// the empty default to ParseChoice.
MeasureChoice StoredChoice() {
    return ParseChoice(TPFile(kMeasurementsSection, ProfileFileName())
                           .ReadString(kMeasurementsChoiceKey, kChoiceTextSize, ""));
}

} // namespace

// The clock is started before the choice is read and the table filled, because RefreshTable hands
// its elapsed time to the limiter.
TMeasurementsWindow::TMeasurementsWindow(QWidget* owner, std::function<RecordSnapshot()> source)
    : QDialog(owner), source_(std::move(source)) {
    setModal(false);
    setObjectName(QStringLiteral("measurementsWindow"));
    setWindowTitle(Text(kTitleText, "Measurements"));
    table_ = new QTableWidget(this);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    choose_ = new QToolButton(this);
    choose_->setText(Text(kChooseText, "Measurements shown"));
    choose_->setPopupMode(QToolButton::InstantPopup);
    logButton_ = new QPushButton(this);
    logState_ = new QLabel(this);
    logState_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(choose_);
    buttons->addStretch();
    buttons->addWidget(logButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addLayout(buttons);
    layout->addWidget(logState_);
    resize(360, 320);

    // The one button starts a log or stops the running one, depending on IsOpen.
    connect(logButton_, &QPushButton::clicked, this, [this] {
        if (log_.IsOpen()) {
            StopLog();
        } else {
            ChooseLogFile();
        }
    });
    // Single-shot, and never restarted while active: a burst of records inside the wait produces
    // one refresh.
    pendingUpdate_.setSingleShot(true);
    connect(&pendingUpdate_, &QTimer::timeout, this, [this] { RefreshTable(); });
    connect(&logTick_, &QTimer::timeout, this, [this] {
        // A false result from Tick is treated like a failed append.
        if (!log_.Tick(clock_.elapsed())) {
            LogFailed();
        }
    });
    clock_.start();
    choice_ = StoredChoice();
    BuildChoiceMenu();
    ShowLogState();
    RefreshTable();
}

TMeasurementsWindow::~TMeasurementsWindow() {
    // The result of Close is not looked at here.
    log_.Close();
}

// The choice is written to the settings file at once, and the menu is rebuilt so its checks match
// the new choice.
void TMeasurementsWindow::SetChoice(const MeasureChoice& choice) {
    choice_ = choice;
    TPFile(kMeasurementsSection, ProfileFileName())
        .WriteString(kMeasurementsChoiceKey, ChoiceText(choice_));
    BuildChoiceMenu();
}

// Builds a new menu on each call, with one checkable action per measure in enum order, checked
// when the choice contains that measure.
void TMeasurementsWindow::BuildChoiceMenu() {
    auto* menu = new QMenu(choose_);
    for (int i = 0; i < kMeasureCount; ++i) {
        const Measure m = static_cast<Measure>(i);
        QAction* action = menu->addAction(QString::fromUtf8(InfoOf(m).name));
        action->setCheckable(true);
        action->setChecked(Contains(choice_, m));
        connect(action, &QAction::triggered, this, [this, m] {
            // The menu is rebuilt while its own action runs: let Qt finish with it first.
            QTimer::singleShot(0, this, [this, m] {
                SetChoice(Toggled(choice_, m));
                RefreshTable();
            });
        });
    }
    // The old menu may still be running the action that caused this rebuild, so it is deleted
    // later rather than at once.
    QMenu* old = choose_->menu();
    choose_->setMenu(menu);
    if (old != nullptr) {
        old->deleteLater();
    }
}

// Only channels that are shown and have samples are measured. The others stay empty and their
// cells show kNoValueText.
std::array<std::optional<Measurements>, 2>
TMeasurementsWindow::MeasureShown(const RecordSnapshot& record) const {
    std::array<std::optional<Measurements>, 2> measured;
    for (size_t ch = 0; ch < 2; ++ch) {
        const ChannelRecord& c = record.channels[ch];
        if (c.shown && c.samples != nullptr) {
            measured[ch] = MeasureRecord(c.samples, c.count, c.scale);
        }
    }
    return measured;
}

// While a log runs, every record is measured and appended, whatever the limiter says; the table
// uses the same values. Without a log, the table is either refreshed now or one refresh is
// scheduled after `wait` milliseconds.
void TMeasurementsWindow::RecordArrived() {
    const int64_t now = clock_.elapsed();
    const int64_t wait = limiter_.WaitBefore(now);
    if (!log_.IsOpen()) {
        // Without a log only what the table shows is measured.
        if (wait == 0) {
            RefreshTable();
        } else if (!pendingUpdate_.isActive()) {
            // An active timer keeps its first deadline, so the table is updated no later than the
            // wait given to the first postponed record.
            pendingUpdate_.start(static_cast<int>(wait));
        }
        return;
    }
    const RecordSnapshot record = source_();
    const std::array<std::optional<Measurements>, 2> measured = MeasureShown(record);
    const std::array<const Measurements*, 2> values = {measured[0] ? &*measured[0] : nullptr,
                                                       measured[1] ? &*measured[1] : nullptr};
    // Each line is stamped with wall-clock milliseconds; the elapsed time goes along as well.
    if (!log_.Append(UnixMilliseconds(), values, now)) {
        LogFailed();
    }
    if (wait == 0) {
        // The table is about to show this very record, so a pending refresh is dropped. The
        // measured values are reused rather than measured again.
        pendingUpdate_.stop();
        limiter_.Updated(now);
        ShowInTable(record, measured);
    } else if (!pendingUpdate_.isActive()) {
        pendingUpdate_.start(static_cast<int>(wait));
    }
}

// The snapshot is fetched now, so a postponed refresh shows the latest record rather than the one
// that scheduled it.
void TMeasurementsWindow::RefreshTable() {
    const RecordSnapshot record = source_();
    limiter_.Updated(clock_.elapsed());
    ShowInTable(record, MeasureShown(record));
}

// Columns are the shown channels and rows follow the choice's order. For example, with only B
// shown and three measures, the table is 3x1 under the header B, and column 0 reads channel 1.
void TMeasurementsWindow::ShowInTable(const RecordSnapshot& record,
                                      const std::array<std::optional<Measurements>, 2>& measured) {
    QStringList columns;
    std::vector<size_t> channels;
    for (size_t ch = 0; ch < 2; ++ch) {
        if (record.channels[ch].shown) {
            columns << QString(QChar(ch == 0 ? 'A' : 'B'));
            channels.push_back(ch);
        }
    }
    QStringList rows;
    for (Measure m : choice_) {
        rows << QString::fromUtf8(InfoOf(m).name);
    }
    // The table is cleared only when its shape changes; clear drops the items, and the loop below
    // creates them again.
    if (table_->columnCount() != columns.size() || table_->rowCount() != rows.size()) {
        table_->clear();
        table_->setColumnCount(static_cast<int>(columns.size()));
        table_->setRowCount(static_cast<int>(rows.size()));
    }
    table_->setHorizontalHeaderLabels(columns);
    table_->setVerticalHeaderLabels(rows);
    for (int row = 0; row < static_cast<int>(choice_.size()); ++row) {
        const Measure m = choice_[static_cast<size_t>(row)];
        for (int column = 0; column < static_cast<int>(channels.size()); ++column) {
            const std::optional<Measurements>& values =
                measured[channels[static_cast<size_t>(column)]];
            const bool clipped = values && values->Clipped(m);
            const std::string text =
                values ? ValueText(m, values->Value(m), clipped) : std::string(kNoValueText);
            QTableWidgetItem* item = table_->item(row, column);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                table_->setItem(row, column, item);
            }
            item->setText(QString::fromStdString(text));
            // An empty brush restores the default text colour on a cell that is no longer clipped.
            item->setForeground(clipped ? QBrush(kClippedColour) : QBrush());
        }
    }
}

QString TMeasurementsWindow::CellText(int row, int column) const {
    const QTableWidgetItem* item = table_->item(row, column);
    // A cell without an item reads as empty.
    return item != nullptr ? item->text() : QString();
}

int TMeasurementsWindow::RowCount() const {
    return table_->rowCount();
}
int TMeasurementsWindow::ColumnCount() const {
    return table_->columnCount();
}

// The save dialog adds a .csv suffix when none is typed. A cancel changes nothing; an error from
// StartLog is shown in a stop box.
void TMeasurementsWindow::ChooseLogFile() {
    QFileDialog dialog(this, Text(kLogButtonText, "Log to file..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({"CSV files (*.csv)", "All files (*)"});
    dialog.setDefaultSuffix("csv");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const std::string error = StartLog(dialog.selectedFiles().first().toStdString());
    if (!error.empty()) {
        ShowStopMessage(Text(kLogCaption, "Measurement log").toStdString(),
                        Text(kLogNotCreatedText, "The log could not be created.").toStdString() +
                            "\n" + error);
    }
}

std::string TMeasurementsWindow::StartLog(const std::string& path) {
    // The columns are fixed for the file: the chosen measurements of the channels shown now
    // (both when none is), so every line has the header's fields.
    const RecordSnapshot record = source_();
    std::vector<LogColumn> columns;
    // For example, with only A shown and a choice of two measures, there are two columns, both for
    // channel 0. With neither shown, both channels give four columns.
    const bool none = !record.channels[0].shown && !record.channels[1].shown;
    for (int ch = 0; ch < 2; ++ch) {
        if (none || record.channels[static_cast<size_t>(ch)].shown) {
            for (Measure m : choice_) {
                columns.push_back({ch, m});
            }
        }
    }
    // The tick starts only if the file opened; the button and label reflect the outcome either
    // way.
    const std::string error = log_.Open(path, std::move(columns));
    if (error.empty()) {
        logTick_.start(kLogTickMs);
    }
    ShowLogState();
    return error;
}

void TMeasurementsWindow::StopLog() {
    // The tick is stopped before Close so that no Tick runs on a closed log.
    logTick_.stop();
    const bool written = log_.Close();
    ShowLogState();
    if (!written) {
        LogFailed();
    }
}

void TMeasurementsWindow::LogFailed() {
    // Stopping the tick keeps a failed log from reporting again every 200 ms.
    logTick_.stop();
    ShowLogState();
    // Told once the acquisition step that found it is over: a box opened inside the step would
    // hold the acquisition until it is closed.
    const std::string caption = Text(kLogCaption, "Measurement log").toStdString();
    const std::string text =
        Text(kLogFailedText, "Writing the log failed.").toStdString() + "\n" + log_.Error();
    // Caption and text are copied into the lambda, so the message holds the error as it was read
    // here.
    QTimer::singleShot(0, this, [caption, text] { ShowStopMessage(caption, text); });
}

void TMeasurementsWindow::ShowLogState() {
    // The button's text and the path label both follow IsOpen; the label is empty while no log
    // runs.
    logButton_->setText(log_.IsOpen() ? Text(kStopLogText, "Stop log")
                                      : Text(kLogButtonText, "Log to file..."));
    logState_->setText(log_.IsOpen() ? Text(kLoggingToText, "Logging to") + " " +
                                           QString::fromStdString(log_.Path())
                                     : QString());
}

} // namespace k740
