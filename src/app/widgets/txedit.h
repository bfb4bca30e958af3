// The numeric edit of the panels: an edit showing an integer Value. A panel gives it the effect
// of a new value and its key; the key is read when the keys are set and written when the edit
// is destroyed (these edits are not reached by the settings messages).
#pragma once
#include <QLineEdit>
#include <functional>

namespace k740 {

class TXEdit : public QLineEdit {
public:
    // Attaches to the template item "id<id>" below form, as the switches do.
    TXEdit(QWidget* form, int id);
    ~TXEdit() override;

    int Id() const { return id_; }
    float Value() const { return value_; }
    // Stores the number as Value and runs the panel's effect.
    void SetValue(int value);
    void SetValueAction(std::function<void(int)> action) { action_ = std::move(action); }
    // read gives the stored value (the edit then shows it as decimal text); write is called
    // with the value at destruction.
    void SetKeys(std::function<int()> read, std::function<void(int)> write);

private:
    int id_;
    float value_ = 0;
    std::function<void(int)> action_;
    std::function<void(int)> write_;
};

} // namespace k740
