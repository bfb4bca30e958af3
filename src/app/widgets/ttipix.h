// The help bubble: a small window of the main client that shows a control's help text after the
// pointer has rested on it for more than a second. Any mouse or key action on a control hides it.
#pragma once
#include <QElapsedTimer>
#include <QPixmap>
#include <QWidget>

#include "panels/help_bubble.h"

namespace k740 {

class TTipix : public QWidget {
public:
    // Reads Tipix_Help and installs itself as the bubble every control hides.
    explicit TTipix(QWidget* client);
    // Writes Tipix_Help.
    ~TTipix() override;

    bool HelpEnabled() const { return enabled_; }
    void SetHelpEnabled(bool on) { enabled_ = on; }
    // Hidden, and the pointer must come to rest again.
    void HideBubble();
    // The idle check with the real pointer and clock.
    void ShowIfIdle();
    // The idle check at time now (ms) with the pointer at screen position pointer over the control
    // with id controlId (-1: no window there).
    void ShowIfIdle(std::int64_t now, QPoint pointer, int controlId);
    QString Text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(int controlId, QPoint pointer);

    bool enabled_ = false;
    // The control whose text the bubble shows.
    int shownId_ = -1;
    HelpBubbleIdle idle_;
    QElapsedTimer clock_;
    QString text_;
    QPixmap background_;
};

// The control id of a widget, from its object name "id<number>", looking through its parents
// below stop; -1 for none.
int ControlIdAt(const QWidget* widget, const QWidget* stop);

} // namespace k740
