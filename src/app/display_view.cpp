// The display widget: watermark text through QPainter on the shared picture, and the blit.
#include "app/display_view.h"

#include <QPainter>

#include "app/cycle_flags.h"
#include "app/shell_flags.h"
#include "app/texts.h"
#include "instrument/instrument_operations.h"
#include "settings/settings_keys.h"

namespace k740 {

namespace {
constexpr int kCompensationTextId = 1040;
}

// Builds the positions from the settings: one stored cursor position per cursor and one trigger
// level per level mark.
DisplayPositions TDisplayView::StoredPositions() const {
    DisplayPositions positions;
    for (int i = 0; i < kCursors; ++i) {
        positions.Cursor[i] = ReadCursorPosition(i);
    }
    for (int i = 0; i < kLevelMarks; ++i) {
        positions.LevelMark[i] = ReadTriggerLevel(i);
    }
    return positions;
}

TDisplayView::TDisplayView(QWidget* parent, const DisplayColours& colours)
    : QWidget(parent), display_(*this, colours, StoredPositions()) {
    // The widget is fixed at the screen size, so the picture blitted at 0,0 covers it exactly.
    setFixedSize(ScreenWidth, ScreenHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TDisplayView::~TDisplayView() {
    // Positions are written back on destruction, so the last cursor and level-mark state persists
    // without an explicit save.
    SaveSettings();
}

void TDisplayView::SaveSettings() {
    const DisplayPositions positions = display_.SavedPositions();
    for (int i = 0; i < kCursors; ++i) {
        WriteCursorPosition(i, positions.Cursor[i]);
    }
    for (int i = 0; i < kLevelMarks; ++i) {
        WriteTriggerLevel(i, positions.LevelMark[i]);
    }
}

// The QImage is built on the display's raw buffer without copying, so painting on it changes the
// picture itself. The buffer must outlive the image. Format_RGB32 means each pixel is a 32-bit
// 0xffRRGGBB value.
QImage TDisplayView::PictureImage() {
    return QImage(reinterpret_cast<uchar*>(display_.Picture().Bits()), Raster::kWidth,
                  Raster::kHeight, QImage::Format_RGB32);
}

void TDisplayView::LoadSettings() {
    display_.LoadPositions(StoredPositions());
}

void TDisplayView::RequestRepaint() {
    // Several requests made before the next paint collapse into one paint event.
    changed_ = true;
    update();
}

// The text is painted straight into the display's picture through PictureImage, so it lands in the
// same pixels the blit shows.
void TDisplayView::DrawText(Raster&, int x, int y, const std::string& text, Rgb colour) {
    QImage image = PictureImage();
    QPainter p(&image);
    p.setPen(QColor::fromRgb(colour));
    QFont font = p.font();
    font.setPixelSize(11);
    // Plain pixels of the text colour, as the display's other elements are drawn.
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    // The box runs from x,y to the screen's lower right, and text beyond it is clipped. For
    // example, at x = 100 the box is ScreenWidth - 100 wide.
    p.drawText(QRect(x, y, ScreenWidth - x, ScreenHeight - y), Qt::AlignLeft | Qt::AlignTop,
               QString::fromStdString(text));
}

// These host answers come straight from the program-wide flags of the same names.
bool TDisplayView::DemoMode() const {
    return k740::DemoMode;
}
bool TDisplayView::InternalMode() const {
    return k740::InternalMode;
}
bool TDisplayView::CompensationGeneratorOn() const {
    return k740::CompensationGeneratorOn;
}
std::string TDisplayView::CompensationText() const {
    return TextById(kCompensationTextId);
}
bool TDisplayView::HoldActive() const {
    return k740::HoldActive;
}
bool TDisplayView::RollModeActive() const {
    return k740::RollModeActive;
}

bool TDisplayView::AcquisitionRunning() const {
    // Without a callback, acquisition counts as not running; otherwise the callback answers.
    return acquisitionRunning && acquisitionRunning();
}

void TDisplayView::SetTriggerLevel(int source, int level) {
    // The level is narrowed to uint8_t, so only 0..255 pass unchanged; for example, 256 becomes 0.
    SetTrigger(source, static_cast<uint8_t>(level));
}

void TDisplayView::RunAcquisitionStep() {
    if (runAcquisitionStep) {
        runAcquisitionStep();
    }
}

int TDisplayView::CoarseOffset(int channel) const {
    // Without a callback, the DisplayHost base answer is used.
    return coarseOffset ? coarseOffset(channel) : DisplayHost::CoarseOffset(channel);
}

void TDisplayView::paintEvent(QPaintEvent*) {
    // Refresh runs first so the picture is current. The whole image then covers every pixel, as
    // WA_OpaquePaintEvent requires.
    display_.Refresh();
    QPainter p(this);
    p.drawImage(0, 0, PictureImage());
}

} // namespace k740
