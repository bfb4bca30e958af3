// The numeric edit: its value, its effect and its key.
#include "app/widgets/txedit.h"

namespace k740 {

// Without a template item, the edit is a new child of form with its default geometry. It shows "0"
// until SetKeys sets the stored value.
TXEdit::TXEdit(QWidget* form, int id) : id_(id) {
    const QString name = QStringLiteral("id%1").arg(id);
    QWidget* item = form ? form->findChild<QWidget*>(name) : nullptr;
    setObjectName(name);
    setParent(item ? item->parentWidget() : form);
    if (item != nullptr) {
        setGeometry(item->geometry());
        setFont(item->font());
        setVisible(!item->isHidden());
        stackUnder(item);
        delete item;
    }
    setText(QStringLiteral("0"));
}

TXEdit::~TXEdit() {
    if (write_) {
        // The float value is cut to an int for the key.
        write_(static_cast<int>(value_));
    }
}

void TXEdit::SetValue(int value) {
    value_ = static_cast<float>(value);
    if (action_) {
        action_(value);
    }
}

void TXEdit::SetKeys(std::function<int()> read, std::function<void(int)> write) {
    write_ = std::move(write);
    // write is stored even without read; with no read, value_ keeps its current value. The text is
    // refreshed either way, without running action_.
    if (read) {
        value_ = static_cast<float>(read());
    }
    setText(QString::number(static_cast<int>(value_)));
}

} // namespace k740
