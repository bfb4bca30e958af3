// The detection, shielding and instrument test dialogs.
#include "app/dialogs/tool_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/dialogs/template_dialog.h"
#include "devices/detection.h"
#include "devices/instrument_test.h"
#include "ids/control_ids.h"
#include "instrument/instrument_operations.h"
#include "texts/texts.h"

namespace k740 {

namespace {
constexpr int kIdentifiedText = 1033;
constexpr int kInUseText = 1034;

// Each call fills a fresh zeroed DeviceWords through GetAllDevices, so the port is queried again
// rather than an earlier result reused.
DeviceWords DetectDevices() {
    DeviceWords words{};
    GetAllDevices(words);
    return words;
}
} // namespace

void RunDetectDialog(QWidget* parent) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateDetection, parent);
    if (!dialog) {
        return;
    }
    if (auto* list = ControlById<QListWidget>(dialog.get(), kControlDetectionList)) {
        // The list gets one row per line that DetectionLines builds from the detected words and
        // the two library texts.
        for (const std::string& line :
             DetectionLines(DetectDevices(), TextById(kIdentifiedText), TextById(kInUseText))) {
            list->addItem(QString::fromStdString(line));
        }
    }
    // Each box detects again, as the port may answer differently from one pass to the next.
    for (const int id : {kControlDetectionFirstPortMode, kControlDetectionSecondPortMode}) {
        if (auto* box = ControlById<QCheckBox>(dialog.get(), id)) {
            // The first mode holds when no port test fails, and the second box shows the opposite.
            // For example, one failing test ticks only the second box.
            const bool firstMode = FailedPortTests(DetectDevices()) == 0;
            box->setChecked(id == kControlDetectionFirstPortMode ? firstMode : !firstMode);
            // The boxes only report: mouse clicks pass through them and they take no focus, so the
            // operator cannot change them.
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
        }
    }
    // The exec result is not used; the dialog only informs.
    dialog->exec();
}

int RunShieldDialog(QWidget* parent, int depth) {
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateShielding, parent);
    // A missing template and a missing combo box both give -1 before anything is shown.
    auto* list = dialog ? ControlById<QComboBox>(dialog.get(), kControlShieldingDepth) : nullptr;
    if (list == nullptr) {
        return -1;
    }
    for (const char* item : kShieldingDepthItems) {
        list->addItem(item);
    }
    list->setCurrentIndex(depth);
    // OK with no item selected also gives -1, so callers see only a valid index or -1.
    if (dialog->exec() != QDialog::Accepted || list->currentIndex() < 0) {
        return -1;
    }
    return list->currentIndex();
}

void OpenTestDialog(TestSetUpPanel& panel) {
    // With no parent, the window stands on its own rather than over another window.
    std::unique_ptr<QDialog> dialog = TemplateDialog(kTemplateInstrumentTest, nullptr);
    if (!dialog) {
        return;
    }
    if (auto* text = ControlById<QPlainTextEdit>(dialog.get(), kControlTestInstructions)) {
        QString instructions;
        // The texts from kTestTextFirst through kTestTextLast are joined with no separator, and
        // the result is then cut to 2048 characters.
        for (int id = kTestTextFirst; id <= kTestTextLast; ++id) {
            instructions += QString::fromUtf8(TextById(id));
        }
        text->setPlainText(instructions.left(2048));
    }
    if (auto* apply = ControlById<QPushButton>(dialog.get(), kControlTestApply)) {
        // The lambda holds the panel by reference, so the panel must outlive this modeless window.
        // Apply can be pressed any number of times.
        QObject::connect(apply, &QPushButton::clicked, dialog.get(),
                         [&panel] { ApplyTestSetUp(panel); });
    }
    // The window is released from the unique_ptr so it survives this function; WA_DeleteOnClose
    // frees it when it is closed.
    QDialog* window = dialog.release();
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setModal(false);
    window->show();
}

} // namespace k740
