// The conversion form and the unit forms of the viewer.
#include "viewer/program/conversion_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace k740 {

// Each channel's grid has the unit list on row 0 and one calibration point per row below it: volts
// edit, "V =", value edit, unit letter; FromModel at the end fills every control from the model.
TConversionForm::TConversionForm(UnitState& state, QWidget* parent)
    : QDialog(parent), model_(state), state_(state) {
    setWindowTitle("Configure conversion");
    auto* layout = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* units = menuBar->addMenu("Units");
    connect(units->addAction("Add unit"), &QAction::triggered, this, [this] { AddUnit(); });
    connect(units->addAction("Edit unit"), &QAction::triggered, this, [this] { EditUnit(); });
    connect(units->addAction("Delete unit"), &QAction::triggered, this, [this] { DeleteUnit(); });
    layout->setMenuBar(menuBar);
    for (int channel : {kChannelA, kChannelB}) {
        auto* box = new QGroupBox(channel == kChannelA ? "Channel A" : "Channel B", this);
        auto* grid = new QGridLayout(box);
        ChannelControls& c = channels_[static_cast<size_t>(channel)];
        c.unit = new QComboBox(box);
        grid->addWidget(c.unit, 0, 0, 1, 4);
        for (int line = 0; line < 2; ++line) {
            // Edits 0 and 1 are the volts and 2 and 3 the values, the order of
            // ConversionFormModel::Edit, so row 1 holds Volts1 and Value1 and row 2 holds Volts2
            // and Value2.
            c.edits[static_cast<size_t>(line)] = new QLineEdit(box);
            c.edits[static_cast<size_t>(line + 2)] = new QLineEdit(box);
            c.letters[static_cast<size_t>(line)] = new QLabel(box);
            grid->addWidget(c.edits[static_cast<size_t>(line)], line + 1, 0);
            grid->addWidget(new QLabel("V =", box), line + 1, 1);
            grid->addWidget(c.edits[static_cast<size_t>(line + 2)], line + 1, 2);
            grid->addWidget(c.letters[static_cast<size_t>(line)], line + 1, 3);
        }
        // activated fires only on a user's choice, not on the clear and refill in FromModel. The
        // typed texts go to the model first, since FromModel rewrites every edit of both channels.
        connect(c.unit, &QComboBox::activated, this, [this, channel](int index) {
            ToModel();
            model_.SelectUnit(channel, index);
            FromModel();
        });
        layout->addWidget(box);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Ok(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    FromModel();
}

// Rebuilds both unit lists from scratch, because adding, editing or deleting a unit changes the
// items, then restores each channel's selection, edit texts, their enabled state and letters from
// its view.
void TConversionForm::FromModel() {
    for (int channel : {kChannelA, kChannelB}) {
        ChannelControls& c = channels_[static_cast<size_t>(channel)];
        const ConversionFormModel::ChannelView& view = model_.Channel(channel);
        c.unit->clear();
        for (const std::string& item : model_.Items()) {
            c.unit->addItem(QString::fromStdString(item));
        }
        c.unit->setCurrentIndex(view.Selected);
        for (size_t i = 0; i < 4; ++i) {
            c.edits[i]->setText(QString::fromStdString(view.Edits[i]));
            c.edits[i]->setEnabled(view.EditsEnabled);
        }
        for (QLabel* letter : c.letters) {
            letter->setText(QString::fromStdString(view.Letter));
        }
    }
}

void TConversionForm::ToModel() {
    for (int channel : {kChannelA, kChannelB}) {
        ChannelControls& c = channels_[static_cast<size_t>(channel)];
        for (size_t i = 0; i < 4; ++i) {
            // Only the edit texts travel back; selections reach the model through SelectUnit.
            model_.Channel(channel).Edits[i] = c.edits[i]->text().toStdString();
        }
    }
}

void TConversionForm::Ok() {
    // On failure the dialog stays open with the user's texts, and Accept has left the state
    // unchanged.
    ToModel();
    if (model_.Accept()) {
        accept();
    } else {
        QMessageBox::critical(this, windowTitle(), "Invalid number");
    }
}

void TConversionForm::AddUnit() {
    // Typed texts go to the model first so that the FromModel below, run whether or not a unit was
    // added, does not throw them away.
    ToModel();
    TUnitForm form("Add new unit", "Add", NewUnitDefaults(), this);
    if (form.exec() == QDialog::Accepted) {
        model_.AddUnit(form.Unit());
    }
    FromModel();
}

void TConversionForm::EditUnit() {
    ToModel();
    // The select form lists state_.Units, the same table model_ edits, so its chosen entry indexes
    // both.
    TSelectUnitForm select("Select a unit to edit", state_.Units, this);
    if (select.exec() != QDialog::Accepted || !select.Chosen()) {
        // Returning here skips FromModel, which nothing needs because the model has not changed.
        return;
    }
    const size_t entry = *select.Chosen();
    // The edit form starts from the unit as stored.
    TUnitForm form("Edit unit", "Ok", state_.Units[entry], this);
    if (form.exec() == QDialog::Accepted) {
        model_.EditUnit(entry, form.Unit());
    }
    FromModel();
}

void TConversionForm::DeleteUnit() {
    ToModel();
    TSelectUnitForm select("Select a unit to delete", state_.Units, this);
    if (select.exec() == QDialog::Accepted && select.Chosen()) {
        model_.DeleteUnit(*select.Chosen());
    }
    FromModel();
}

TUnitForm::TUnitForm(const QString& caption, const QString& okText, const UnitDefinition& unit,
                     QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    name_ = new QLineEdit(QString::fromStdString(unit.Name), this);
    // These limits match the CutText lengths Unit applies, so an edit cannot hold more than is
    // kept.
    name_->setMaxLength(static_cast<int>(kUnitNameLength));
    letter_ = new QLineEdit(QString::fromStdString(unit.Letter), this);
    letter_->setMaxLength(static_cast<int>(kUnitLetterLength));
    format_ = new QComboBox(this);
    format_->addItems({"x (no decimal digit)", "x,x (1 decimal digit)", "x,xx (2 decimal digits)",
                       "x,xxx (3 decimal digits)"});
    // The format item's position is the number of decimals: item 2 is "x,xx" for Decimals 2.
    format_->setCurrentIndex(unit.Decimals);
    grid->addWidget(new QLabel("Unit name", this), 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(new QLabel("Unit letter:", this), 1, 0);
    grid->addWidget(letter_, 1, 1);
    grid->addWidget(new QLabel("Format:", this), 2, 0);
    grid->addWidget(format_, 2, 1);
    grid->addWidget(new QLabel("Allowed power of tens:", this), 3, 0, 1, 2);
    const char* names[4] = {"Mega (M)", "Kilo (k)", "Mili (m)", "Micro (u)"};
    const bool ticked[4] = {unit.AllowMega, unit.AllowKilo, unit.AllowMilli, unit.AllowMicro};
    for (int i = 0; i < 4; ++i) {
        allow_[static_cast<size_t>(i)] = new QCheckBox(names[i], this);
        allow_[static_cast<size_t>(i)]->setChecked(ticked[i]);
        // Two per row from row 4: Mega and Kilo on row 4, Milli and Micro on row 5, which leaves
        // row 6 for the buttons.
        grid->addWidget(allow_[static_cast<size_t>(i)], 4 + i / 2, i % 2);
    }
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(okText, QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 6, 0, 1, 2);
}

UnitDefinition TUnitForm::Unit() const {
    // A fresh definition filled from the controls alone, so any field the form has no control for
    // keeps its default.
    UnitDefinition u;
    u.Name = CutText(name_->text().toStdString(), kUnitNameLength);
    u.Letter = CutText(letter_->text().toStdString(), kUnitLetterLength);
    // currentIndex is -1 when no item is current; that is read as 0 decimals instead of wrapping
    // in the uint8_t cast.
    u.Decimals = static_cast<uint8_t>(std::max(0, format_->currentIndex()));
    u.AllowMega = allow_[0]->isChecked();
    u.AllowKilo = allow_[1]->isChecked();
    u.AllowMilli = allow_[2]->isChecked();
    u.AllowMicro = allow_[3]->isChecked();
    return u;
}

TSelectUnitForm::TSelectUnitForm(const QString& prompt, const UnitTable& units, QWidget* parent)
    : QDialog(parent), model_(units) {
    setWindowTitle(prompt);
    auto* layout = new QVBoxLayout(this);
    list_ = new QComboBox(this);
    for (const std::string& item : model_.Items) {
        list_->addItem(QString::fromStdString(item));
    }
    list_->setCurrentIndex(model_.Selected);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    // With no unit besides the built-in one the list is empty and Ok stays disabled, so only
    // Cancel closes the form.
    ok->setEnabled(model_.OkEnabled);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the initial setCurrentIndex, which already matches model_.Selected; from
    // then on each change of the list is mirrored in the model that Chosen reads.
    connect(list_, &QComboBox::currentIndexChanged, this,
            [this](int index) { model_.Selected = index; });
    layout->addWidget(buttons);
}

// Position p of the list gives entry p + 1; empty when nothing valid is selected.
std::optional<size_t> TSelectUnitForm::Chosen() const {
    return model_.Chosen();
}

} // namespace k740
