// The data file panel's widgets and its browse dialogs; what a button does is the model's.
#include "app/panel_views/data_file_panel_view.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>

#include "app/resources/resource_library.h"
#include "app/widgets/tbswitch.h"
#include "app/widgets/tswitch.h"
#include "files/data_directory.h"
#include "ids/bitmap_ids.h"
#include "ids/control_ids.h"
#include "panels/data_file_panel.h"

namespace k740 {

namespace {

// This is the timer interval: each tick reads the edits into the model, runs the model's
// TimerTick, then shows the model's fields again.
constexpr int kAutoSaveMs = 1000;
// The first filter matches an extension of 0 followed by any two characters; the escaped question
// mark keeps the two question marks from forming a trigraph.
const char* const kWaveformFilter = "ODF Files (*.0?\?);;All Files (*)";

// Uses the template's line edit with this id; when the template has none, a new edit takes that
// item's place. In either case the length limit is applied.
QLineEdit* Field(QWidget* form, int id, int maxLength) {
    QLineEdit* edit = ControlById<QLineEdit>(form, id);
    if (edit == nullptr) {
        edit = new QLineEdit;
        TakeItemPlace(edit, form, id);
    }
    edit->setMaxLength(maxLength);
    return edit;
}

} // namespace

DataFilePanelView::DataFilePanelView(QWidget* form, DataFilePanel& panel)
    : form_(form), panel_(panel) {
    // Names allow 127 characters and record numbers three, enough for a number such as 001.
    saveName_ = Field(form, kControlSaveName, 127);
    loadName_ = Field(form, kControlLoadName, 127);
    saveNumber_ = Field(form, kControlSaveNumber, 3);
    loadNumber_ = Field(form, kControlLoadNumber, 3);
    // The auto-save box is optional; without it, Show skips the box and only the model changes its
    // autoSave flag.
    autoSave_ = ControlById<QCheckBox>(form, kControlAutoSave);
    if (autoSave_ != nullptr) {
        connect(autoSave_, &QCheckBox::toggled, this,
                [this](bool on) { panel_.Fields().autoSave = on; });
    }
    const SwitchColour grey = SwitchColour::Grey();
    // Each Action call hands out the next of the eight PanelSwitch models in switches_. The eight
    // switches made here use all eight, and a ninth call would make at() throw.
    new TBitmapSwitch(form, kControlBrowseSave, &Action([this] { Browse(true); }), grey,
                      kBitmapBrowse);
    new TBitmapSwitch(form, kControlBrowseLoad, &Action([this] { Browse(false); }), grey,
                      kBitmapBrowse);
    new TBitmapSwitch(form, kControlSaveNumberUp, &Action([this] { panel_.SaveNumberUp(); }), grey,
                      kBitmapUpArrow);
    new TBitmapSwitch(form, kControlSaveNumberDown, &Action([this] { panel_.SaveNumberDown(); }),
                      grey, kBitmapDownArrow);
    new TBitmapSwitch(form, kControlLoadNumberUp, &Action([this] { panel_.LoadNumberUp(); }), grey,
                      kBitmapUpArrow);
    new TBitmapSwitch(form, kControlLoadNumberDown, &Action([this] { panel_.LoadNumberDown(); }),
                      grey, kBitmapDownArrow);
    new TSmallSwitch(form, kControlSave, &Action([this] { panel_.Save(); }), grey);
    new TSmallSwitch(form, kControlLoad, &Action([this] { panel_.Load(); }), grey);
    // The fields are taken before the tick so that an automatic save uses the typed text, and
    // shown after it so the edits reflect whatever the tick changed.
    connect(&timer_, &QTimer::timeout, this, [this] {
        Take();
        panel_.TimerTick();
        Show();
    });
    timer_.start(kAutoSaveMs);
    Show();
}

PanelSwitch& DataFilePanelView::Action(std::function<void()> action) {
    // The returned reference stays valid because switches_ is a fixed array that never
    // reallocates.
    PanelSwitch& model = switches_.at(switchesUsed_++);
    // The action runs between Take and Show. The model therefore acts on the typed text, and the
    // edits then show what it changed, such as a stepped record number.
    model.SetAction([this, action = std::move(action)] {
        Take();
        action();
        Show();
    });
    return model;
}

void DataFilePanelView::SaveRecord() {
    Take();
    panel_.Save();
    Show();
}

void DataFilePanelView::Take() {
    DataFileFields& fields = panel_.Fields();
    fields.saveName = saveName_->text().toStdString();
    fields.loadName = loadName_->text().toStdString();
    fields.saveNumber = saveNumber_->text().toStdString();
    fields.loadNumber = loadNumber_->text().toStdString();
}

void DataFilePanelView::Show() {
    const DataFileFields& fields = panel_.Fields();
    // The text is set only when it differs, so an unchanged edit keeps its cursor and selection
    // and emits no textChanged.
    const auto show = [](QLineEdit* edit, const std::string& text) {
        const QString shown = QString::fromStdString(text);
        if (edit->text() != shown) {
            edit->setText(shown);
        }
    };
    show(saveName_, fields.saveName);
    show(loadName_, fields.loadName);
    show(saveNumber_, fields.saveNumber);
    show(loadNumber_, fields.loadNumber);
    // Setting the box emits toggled, whose handler writes the same value back into the model's
    // autoSave.
    if (autoSave_ != nullptr && autoSave_->isChecked() != fields.autoSave) {
        autoSave_->setChecked(fields.autoSave);
    }
}

// The file dialogs start in the data directory; the save dialog proposes the extension 001.
void DataFilePanelView::Browse(bool save) {
    const QString directory = QString::fromStdString(DataDirectory());
    QString path;
    if (save) {
        QFileDialog dialog(form_, QString(), directory, kWaveformFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("001"));
        // The dialog does not confirm overwrites; what happens to an existing file is left to the
        // model's BrowsedForSave.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().front();
        }
    } else {
        path = QFileDialog::getOpenFileName(form_, QString(), directory, kWaveformFilter);
    }
    // An empty path means the dialog was cancelled or returned no file, and the model is not told.
    if (path.isEmpty()) {
        return;
    }
    if (save) {
        panel_.BrowsedForSave(path.toStdString());
    } else {
        panel_.BrowsedForLoad(path.toStdString());
    }
}

} // namespace k740
