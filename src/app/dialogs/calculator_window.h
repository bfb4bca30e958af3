// The pocket calculator's window: its template with one button per key and the read-out.
// Buttons and keys only reach the calculator's logic; the window shows its read-out.
#pragma once
#include <QObject>

#include "analysis/calculator.h"

class QWidget;

namespace k740 {

class TCalc : public QObject {
public:
    // A new calculator window without owner, shown at once; it deletes itself when closed.
    // nullptr when the template is missing.
    static QWidget* Open();

    // One key as its character code, as a button or the keyboard gives it.
    void Key(int key);
    QString ReadOut() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TCalc(QWidget* form);
    void ShowPressed(int key);

    QWidget* form_;
    Calculator calculator_;
};

} // namespace k740
