// The display widget: watermark text through QPainter on the shared picture, and the blit.
#include "app/panel_views/display_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <type_traits>

#include "app/resources/resource_library.h"
#include "app/widgets/help_bubble_hook.h"
#include "ids/bitmap_ids.h"
#include "settings/colour_table.h"
#include "settings/settings_keys.h"

namespace k740 {

// The settings' colour table is handed to the display as its colour entries: slot for slot.
static_assert(std::is_same_v<ColourValues, DisplayColours>);
// Each colour entry index must equal the settings slot of the same name, because the table is
// handed over unchanged; a reordered slot enum stops the build here.
static_assert(ColourTraceA == Index(ColourSlot::TraceA));
static_assert(ColourCursorH1 == Index(ColourSlot::CursorH1));
static_assert(ColourCursorH2 == Index(ColourSlot::CursorH2));
static_assert(ColourCursorV1 == Index(ColourSlot::CursorV1));
static_assert(ColourCursorV2 == Index(ColourSlot::CursorV2));
static_assert(ColourCursorRef == Index(ColourSlot::CursorRef));
static_assert(ColourGrid == Index(ColourSlot::Grid));
static_assert(ColourBackground == Index(ColourSlot::Background));
static_assert(ColourLoadedA == Index(ColourSlot::LoadedA));
static_assert(kColourEntries == kColourTableSize);

// Each cursor position has its own key, while the level marks share one key and are told apart by
// the mark's index.
DisplayPositions TDisplayView::StoredPositions() const {
    DisplayPositions positions;
    for (int i = 0; i < kCursors; ++i) {
        positions.Cursor[i] = ReadSetting(key::CursorPosition[i]);
    }
    for (int i = 0; i < kLevelMarks; ++i) {
        positions.LevelMark[i] = ReadSetting(key::TriggerLevel, i);
    }
    return positions;
}

// The display is built with this widget as its surface and starts from the positions stored in the
// settings.
TDisplayView::TDisplayView(QWidget* parent, const DisplayColours& colours,
                           const FunctionEngine& functions, const WindowState& window,
                           DisplayEvents& events)
    : QWidget(parent), display_({*this, functions, window, events}, colours, StoredPositions()) {
    setFixedSize(ScreenWidth, ScreenHeight);
    // paintEvent copies the picture over the widget, so Qt skips erasing the background before
    // each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a button arrive too: they release the cursors.
    setMouseTracking(true);
}

// Positions are written when the widget is destroyed, so the next StoredPositions reads them back.
TDisplayView::~TDisplayView() {
    SaveSettings();
}

void TDisplayView::SaveSettings() {
    const DisplayPositions positions = display_.SavedPositions();
    for (int i = 0; i < kCursors; ++i) {
        WriteSetting(key::CursorPosition[i], positions.Cursor[i]);
    }
    for (int i = 0; i < kLevelMarks; ++i) {
        WriteSetting(key::TriggerLevel, i, positions.LevelMark[i]);
    }
}

QImage TDisplayView::PictureImage() {
    // The image wraps the display's pixel buffer without copying, so painting on it changes the
    // display's picture itself.
    return QImage(reinterpret_cast<uchar*>(display_.Picture().Bits()), Raster::kWidth,
                  Raster::kHeight, QImage::Format_RGB32);
}

void TDisplayView::LoadSettings() {
    display_.LoadPositions(StoredPositions());
}

void TDisplayView::RequestRepaint() {
    // changed_ stays set until TakeChange reads it. The pacer is built around QWidget::update, and
    // paintEvent reports each drawn frame to it.
    changed_ = true;
    frames_.Request();
}

// The raster argument is not used: the text is painted straight into the display's picture through
// a one-use image.
void TDisplayView::DrawText(Raster&, int x, int y, const std::string& text, Rgb colour) {
    QImage image = PictureImage();
    QPainter p(&image);
    p.setPen(QColor::fromRgb(colour));
    QFont font = p.font();
    font.setPixelSize(11);
    // Plain pixels of the text colour, as the display's other elements are drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    // The text is clipped to the rectangle from (x, y) to the screen's lower right corner.
    p.drawText(QRect(x, y, ScreenWidth - x, ScreenHeight - y), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(text));
}

void TDisplayView::SetChildCursor(int pointerId) {
    // An arrow request shows the library's display pointer, an hourglass request shows the wait
    // cursor, and any other id shows the plain arrow.
    if (pointerId == kPointerArrow) {
        setCursor(PointerById(kPointerDisplay));
    } else if (pointerId == kPointerHourglass) {
        setCursor(Qt::WaitCursor);
    } else {
        setCursor(Qt::ArrowCursor);
    }
}

void TDisplayView::PaintWhatTheMouseChanged() {
    // A dragged cursor or marker moves again only once its last move is drawn: the mouse's
    // changes are painted with the next pass of the event loop, not the next frame.
    if (display_.PaintPending()) {
        // update only schedules a paint; paintEvent then refreshes the picture and copies it.
        update();
    }
}

void TDisplayView::mousePressEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        const QPoint at = event->position().toPoint();
        display_.MousePress(at.x(), at.y());
        PaintWhatTheMouseChanged();
    }
}

void TDisplayView::mouseMoveEvent(QMouseEvent* event) {
    HideHelpBubble();
    const QPoint at = event->position().toPoint();
    // Because of mouse tracking, moves arrive with no button held as well; the flag tells the
    // display whether the left button is dragging.
    display_.MouseMove(at.x(), at.y(), (event->buttons() & Qt::LeftButton) != 0);
    PaintWhatTheMouseChanged();
}

void TDisplayView::mouseReleaseEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        display_.MouseRelease();
        PaintWhatTheMouseChanged();
    }
}

void TDisplayView::mouseDoubleClickEvent(QMouseEvent* event) {
    HideHelpBubble();
    if (event->button() == Qt::LeftButton) {
        // A left double click places the horizontal cursors automatically and a right double click
        // the vertical ones, both with -1.
        display_.PlaceHorizontalAuto(-1);
    } else if (event->button() == Qt::RightButton) {
        display_.PlaceVerticalAuto(-1);
    }
    PaintWhatTheMouseChanged();
}

void TDisplayView::paintEvent(QPaintEvent*) {
    // The pacer is told first that a frame was drawn; then the display brings its picture up to
    // date before the copy.
    frames_.Painted();
    display_.Refresh();
    QPainter p(this);
    p.drawImage(0, 0, PictureImage());
}

} // namespace k740
