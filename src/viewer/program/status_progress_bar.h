// TStatusProgressBar: the viewer's status bar of three sunken fields, a text, a progress bar
// and a second text; setting one repaints only that field.
#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

namespace k740 {

class TStatusProgressBar : public QWidget {
public:
    explicit TStatusProgressBar(QWidget* parent = nullptr);

    int TextRectWidth = 150;
    int ProgressRectWidth = 200;
    int Text2RectWidth = 202;
    QColor ProgressColor = Qt::blue;

    void SetText(const QString& text);
    void SetText2(const QString& text);
    void SetProgress(int percent);
    const QString& Text() const { return text_; }
    const QString& Text2() const { return text2_; }
    int Progress() const { return progress_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect Field(int i) const;

    QString text_;
    QString text2_;
    int progress_ = 0;
};

} // namespace k740
