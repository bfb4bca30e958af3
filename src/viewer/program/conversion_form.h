// TConversionForm and its unit forms: the Qt views of the conversion form model, which decides
// everything they show and store.
#pragma once
#include "viewer/conversion_form_model.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;

namespace k740 {

class TConversionForm : public QDialog {
public:
    TConversionForm(UnitState& state, QWidget* parent = nullptr);

private:
    struct ChannelControls {
        QComboBox* unit = nullptr;
        std::array<QLineEdit*, 4> edits{};
        std::array<QLabel*, 2> letters{};
    };

    void FromModel();
    void ToModel();
    void Ok();
    void AddUnit();
    void EditUnit();
    void DeleteUnit();

    ConversionFormModel model_;
    UnitState& state_;
    std::array<ChannelControls, 2> channels_;
};

// TAddUnitForm ("Add new unit", button "Add") and TEditUnitForm ("Edit unit", button "Ok").
class TUnitForm : public QDialog {
public:
    TUnitForm(const QString& caption, const QString& okText, const UnitDefinition& unit,
              QWidget* parent = nullptr);
    UnitDefinition Unit() const;

private:
    QLineEdit* name_;
    QLineEdit* letter_;
    QComboBox* format_;
    std::array<QCheckBox*, 4> allow_{};
};

// TSelectUnitForm: the prompt as caption; Ok gives the chosen entry 1..n-1.
class TSelectUnitForm : public QDialog {
public:
    TSelectUnitForm(const QString& prompt, const UnitTable& units, QWidget* parent = nullptr);
    std::optional<size_t> Chosen() const;

private:
    SelectUnitModel model_;
    QComboBox* list_;
};

} // namespace k740
