// The measurements window: a table of the chosen measurements of each shown channel, updated at
// most ten times a second, with the log of every record's values to a CSV file.
#pragma once
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "analysis/measurement_log.h"
#include "analysis/measurement_table.h"
#include "display/record_snapshot.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace k740 {

class TMeasurementsWindow : public QDialog {
public:
    // `source` gives the current record whenever the window measures.
    TMeasurementsWindow(QWidget* owner, std::function<RecordSnapshot()> source);
    ~TMeasurementsWindow() override;

    // A new record reached the display: logged at once while a log runs, shown in the table
    // when the last change is at least 100 ms old and otherwise as soon as it is.
    void RecordArrived();

    // For tests: the text of a cell (row = index in the choice, column = shown channel),
    // and starting a log without the file dialog ("" or what went wrong).
    QString CellText(int row, int column) const;
    int RowCount() const;
    int ColumnCount() const;
    std::string StartLog(const std::string& path);
    bool Logging() const { return log_.IsOpen(); }

private:
    // Takes a choice made in the menu and keeps it in the settings file.
    void SetChoice(const MeasureChoice& choice);
    void BuildChoiceMenu();
    void ShowInTable(const RecordSnapshot& record,
                     const std::array<std::optional<Measurements>, 2>& measured);
    std::array<std::optional<Measurements>, 2> MeasureShown(const RecordSnapshot& record) const;
    void RefreshTable();
    void ChooseLogFile();
    void StopLog();
    void LogFailed();
    void ShowLogState();

    std::function<RecordSnapshot()> source_;
    QTableWidget* table_ = nullptr;
    QToolButton* choose_ = nullptr;
    QPushButton* logButton_ = nullptr;
    QLabel* logState_ = nullptr;
    MeasureChoice choice_;
    UpdateLimiter limiter_;
    MeasurementLog log_;
    QElapsedTimer clock_;
    QTimer pendingUpdate_;
    QTimer logTick_;
};

} // namespace k740
