// Build-time program that draws the switch faces, the display pointer and the frame icon of the
// resource library in one style: dark line art on a transparent ground, the second picture of an
// on/off pair in grey.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

#include "ids/bitmap_ids.h"

namespace {

using namespace k740;

// Every switch face is 24 by 18 pixels. Text, Peak and Mean centre their words in this box.
constexpr int kFaceWidth = 24;
constexpr int kFaceHeight = 18;
const QColor kInk(32, 32, 32);
// The colour handed to glyphs for the second picture of an on/off pair.
const QColor kDimmed(140, 140, 140);

using Glyph = std::function<void(QPainter&, const QColor&)>;

QFont SmallFont(int pixels, bool bold = true) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Centres the string in the whole face, in bold at 9 pixels by default. The probe faces pass 8 or
// 7 for their longer strings.
void Text(QPainter& p, const QColor& c, const QString& s, int pixels = 9) {
    p.setFont(SmallFont(pixels));
    p.setPen(c);
    p.drawText(QRect(0, 0, kFaceWidth, kFaceHeight), Qt::AlignCenter, s);
}

// Round caps and joins soften the ends and corners of the thin strokes.
QPen Pen(const QColor& c, double width = 1.5) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Up: the tip is at y 3 over a base at 11, with a 5-pixel stem from 11 to 16. Down mirrors this,
// with the tip at 15 and the stem from 2 to 7.
void Arrow(QPainter& p, const QColor& c, bool up) {
    QPainterPath path;
    const double tip = up ? 3 : 15, base = up ? 11 : 7;
    path.moveTo(12, tip);
    path.lineTo(5, base);
    path.lineTo(19, base);
    path.closeSubpath();
    p.fillPath(path, c);
    p.fillRect(QRectF(9.5, up ? 11 : 2, 5, 5), c);
}

// Image y grows downwards, so the low level is y 14 and the high level y 4. The edge runs between
// x 10 and 14.
void Slope(QPainter& p, const QColor& c, bool rising) {
    p.setPen(Pen(c));
    const double low = 14, high = 4;
    QPainterPath path;
    path.moveTo(3, rising ? low : high);
    path.lineTo(10, rising ? low : high);
    path.lineTo(14, rising ? high : low);
    path.lineTo(21, rising ? high : low);
    p.drawPath(path);
    // Arrow head on the edge.
    const double y = 9;
    QPainterPath head;
    // The head is centred on the edge at y 9, with its tip 3 pixels towards the direction of the
    // slope.
    head.moveTo(12, rising ? y - 3 : y + 3);
    head.lineTo(9.5, rising ? y + 1 : y - 1);
    head.lineTo(14.5, rising ? y + 1 : y - 1);
    head.closeSubpath();
    p.fillPath(head, c);
}

void Sine(QPainter& p, const QColor& c) {
    p.setPen(Pen(c));
    QPainterPath path;
    // 41 points trace one full period over x 3 to 21, with amplitude 5 about y 9. The minus makes
    // it rise first on screen.
    for (int i = 0; i <= 40; ++i) {
        const double x = 3 + 18.0 * i / 40;
        const double y = 9 - 5 * std::sin(2 * M_PI * i / 40);
        i == 0 ? path.moveTo(x, y) : path.lineTo(x, y);
    }
    p.drawPath(path);
}

void Dc(QPainter& p, const QColor& c) {
    p.setPen(Pen(c));
    p.drawLine(QPointF(4, 7), QPointF(20, 7));
    p.setPen(QPen(c, 1.5, Qt::DashLine));
    p.drawLine(QPointF(4, 12), QPointF(20, 12));
}

// The stem, then three bars narrowing from 14 to 8 to 3 pixels.
void Ground(QPainter& p, const QColor& c) {
    p.setPen(Pen(c));
    p.drawLine(QPointF(12, 2), QPointF(12, 8));
    p.drawLine(QPointF(5, 8), QPointF(19, 8));
    p.drawLine(QPointF(8, 11.5), QPointF(16, 11.5));
    p.drawLine(QPointF(10.5, 15), QPointF(13.5, 15));
}

// Two dashed lines, 8 pixels apart when horizontal or 10 apart when vertical.
void Cursors(QPainter& p, const QColor& c, bool horizontal) {
    p.setPen(QPen(c, 1.5, Qt::DashLine));
    if (horizontal) {
        p.drawLine(QPointF(2, 5), QPointF(22, 5));
        p.drawLine(QPointF(2, 13), QPointF(22, 13));
    } else {
        p.drawLine(QPointF(7, 1), QPointF(7, 17));
        p.drawLine(QPointF(17, 1), QPointF(17, 17));
    }
}

void Grid(QPainter& p, const QColor& c) {
    p.setPen(Pen(c, 1));
    // Half-pixel coordinates put the 1-pixel border on pixel centres, so it stays sharp under
    // antialiasing.
    p.drawRect(QRectF(3.5, 2.5, 17, 13));
    // The inner grid lines are dots every 2 pixels, at x 9 and 15 and at y 7 and 11.
    for (double x : {9.0, 15.0}) {
        for (double y = 3.5; y < 16; y += 2) {
            p.drawPoint(QPointF(x, y));
        }
    }
    for (double y : {7.0, 11.0}) {
        for (double x = 4.5; x < 21; x += 2) {
            p.drawPoint(QPointF(x, y));
        }
    }
}

// Peak detection faces: the word over a small bar at the top, middle or bottom.
void Peak(QPainter& p, const QColor& c, const QString& word, double barY) {
    p.setFont(SmallFont(7));
    p.setPen(c);
    // With the bar near the top (y 2), the word goes in a box from y 6 to 17 below it. Otherwise
    // the box spans y 0 to 11, above the bar at 14.
    p.drawText(QRect(0, barY < 9 ? 6 : 0, kFaceWidth, 11), Qt::AlignCenter, word);
    p.fillRect(QRectF(4, barY, 16, 2), c);
}

// The mean sits between the extremes: the word with two pointers at the middle.
void Mean(QPainter& p, const QColor& c) {
    p.setFont(SmallFont(7));
    p.setPen(c);
    p.drawText(QRect(0, 0, kFaceWidth, kFaceHeight), Qt::AlignCenter, "AVG");
    // One pointer at each edge, narrowing from the edge to x 3 or 21 at mid-height y 9.
    for (const double edge : {0.0, 24.0}) {
        const double inner = edge == 0 ? 3 : 21;
        QPainterPath path;
        path.moveTo(inner, 9);
        path.lineTo(edge, 6);
        path.lineTo(edge, 12);
        path.closeSubpath();
        p.fillPath(path, c);
    }
}

void Shield(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(12, 2);
    path.lineTo(19, 4.5);
    path.cubicTo(19, 11, 15, 14.5, 12, 16);
    path.cubicTo(9, 14.5, 5, 11, 5, 4.5);
    path.closeSubpath();
    p.setPen(Pen(c, 1.3));
    p.drawPath(path);
    p.setFont(SmallFont(7));
    // The letter is centred inside the outline, which spans y 2 to 16.
    p.drawText(QRect(0, 2, kFaceWidth, 13), Qt::AlignCenter, "S");
}

void Folder(QPainter& p, const QColor& c) {
    QPainterPath path;
    path.moveTo(3, 4);
    path.lineTo(9, 4);
    path.lineTo(11, 6);
    path.lineTo(21, 6);
    path.lineTo(21, 15);
    path.lineTo(3, 15);
    path.closeSubpath();
    p.setPen(Pen(c, 1.3));
    p.drawPath(path);
    p.drawLine(QPointF(3, 8.5), QPointF(21, 8.5));
}

void LevelToMiddle(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1, Qt::DotLine));
    p.drawLine(QPointF(2, 9), QPointF(22, 9));
    QPainterPath down, up;
    down.moveTo(12, 8);
    down.lineTo(8, 2);
    down.lineTo(16, 2);
    down.closeSubpath();
    up.moveTo(12, 10);
    up.lineTo(8, 16);
    up.lineTo(16, 16);
    up.closeSubpath();
    p.fillPath(down, c);
    p.fillPath(up, c);
}

// Drawn in fixed green and ignores the colour given; Stop does the same in red.
void Run(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(8, 3);
    path.lineTo(18, 9);
    path.lineTo(8, 15);
    path.closeSubpath();
    p.fillPath(path, QColor(0, 140, 0));
}

void Stop(QPainter& p, const QColor&) {
    p.fillRect(QRectF(7, 4, 10, 10), QColor(200, 0, 0));
}

// The minus is the horizontal bar alone. The plus adds a vertical bar centred on the same point, x
// 12 and y 9.25.
void Sign(QPainter& p, const QColor& c, bool plus) {
    p.fillRect(QRectF(6, 8, 12, 2.5), c);
    if (plus) {
        p.fillRect(QRectF(10.75, 3.25, 2.5, 12), c);
    }
}

// id -> (glyph, dimmed): the second picture of an on/off pair is drawn in grey.
std::map<int, std::pair<Glyph, bool>> Faces() {
    using P = QPainter;
    using C = const QColor&;
    std::map<int, std::pair<Glyph, bool>> f;
    // Registers both ids with one glyph, the off id drawn dimmed. A later assignment to the same
    // id replaces an earlier one.
    auto pair = [&](int on, int off, Glyph g) {
        f[on] = {g, false};
        f[off] = {g, true};
    };
    f[kBitmapHorizontalCursors] = {[](P& p, C c) { Cursors(p, c, true); }, false};
    f[kBitmapVerticalCursors] = {[](P& p, C c) { Cursors(p, c, false); }, false};
    pair(kBitmapAutoVerticalOn, kBitmapAutoVerticalOff, [](P& p, C c) { Text(p, c, "AV"); });
    f[kBitmapRisingSlope] = {[](P& p, C c) { Slope(p, c, true); }, false};
    f[kBitmapFallingSlope] = {[](P& p, C c) { Slope(p, c, false); }, false};
    f[kBitmapAcCoupling] = {[](P& p, C c) { Sine(p, c); }, false};
    f[kBitmapDcCoupling] = {[](P& p, C c) { Dc(p, c); }, false};
    f[kBitmapLevelToMiddle] = {[](P& p, C c) { LevelToMiddle(p, c); }, false};
    f[kBitmapProbe1To10] = {[](P& p, C c) { Text(p, c, "1:10", 8); }, false};
    f[kBitmapProbe1To1] = {[](P& p, C c) { Text(p, c, "1:1", 8); }, false};
    f[kBitmapProbe1To100] = {[](P& p, C c) { Text(p, c, "1:100", 7); }, false};
    f[kBitmapRangePlus] = {[](P& p, C c) { Sign(p, c, true); }, false};
    f[kBitmapRangeMinus] = {[](P& p, C c) { Sign(p, c, false); }, false};
    f[kBitmapStartRunning] = {[](P& p, C c) { Run(p, c); }, false};
    f[kBitmapStartStopped] = {[](P& p, C c) { Stop(p, c); }, false};
    pair(kBitmapShieldingOn, kBitmapShieldingOff, [](P& p, C c) { Shield(p, c); });
    f[kBitmapBrowse] = {[](P& p, C c) { Folder(p, c); }, false};
    f[kBitmapGrid] = {[](P& p, C c) { Grid(p, c); }, false};
    pair(kBitmapPeakMaximumOn, kBitmapPeakMaximumOff, [](P& p, C c) { Peak(p, c, "MAX", 2); });
    pair(kBitmapPeakMeanOn, kBitmapPeakMeanOff, [](P& p, C c) { Mean(p, c); });
    pair(kBitmapPeakMinimumOn, kBitmapPeakMinimumOff, [](P& p, C c) { Peak(p, c, "MIN", 14); });
    f[kBitmapUpArrow] = {[](P& p, C c) { Arrow(p, c, true); }, false};
    f[kBitmapDownArrow] = {[](P& p, C c) { Arrow(p, c, false); }, false};
    pair(kBitmapGroundOn, kBitmapGroundOff, [](P& p, C c) { Ground(p, c); });
    return f;
}

// Reports the failure and returns false, so main still writes the remaining images.
bool Save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage Face(const Glyph& glyph, bool dimmed) {
    // The premultiplied ARGB format keeps the antialiased edges partly transparent. An empty glyph
    // leaves the whole face transparent.
    QImage image(kFaceWidth, kFaceHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (glyph) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        glyph(p, dimmed ? kDimmed : kInk);
    }
    return image;
}

// The help bubble's ground: pale yellow with a thin border.
QImage BubbleGround() {
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 225));
    QPainter p(&image);
    p.setPen(QColor(120, 120, 120));
    // The 1-pixel outline of a 199 by 19 rectangle covers pixels 0 to 199 and 0 to 19, the edge of
    // the 200 by 20 image.
    p.drawRect(0, 0, 199, 19);
    return image;
}

// The display pointer: a thin cross with an open centre, white with a dark outline.
QImage Pointer() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The 3-pixel black pass goes first and the 1-pixel white pass on top of it, leaving a black
    // outline. The gap from 13 to 20 keeps the centre open.
    for (const auto& [colour, width] :
         {std::pair{QColor(0, 0, 0), 3.0}, {QColor(255, 255, 255), 1.0}}) {
        // Flat caps end the arms exactly at the given points, so the centre gap keeps its size.
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(16.5, 3), QPointF(16.5, 13));
        p.drawLine(QPointF(16.5, 20), QPointF(16.5, 30));
        p.drawLine(QPointF(3, 16.5), QPointF(13, 16.5));
        p.drawLine(QPointF(20, 16.5), QPointF(30, 16.5));
    }
    return image;
}

// The frame icon: a small instrument screen with a green trace.
QImage FrameIcon() {
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(192, 192, 192));
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawRoundedRect(QRectF(3, 7, 58, 50), 6, 6);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(9, 13, 40, 32));
    p.setPen(QPen(QColor(80, 80, 80), 1, Qt::DotLine));
    p.drawLine(QPointF(29, 13), QPointF(29, 45));
    p.drawLine(QPointF(9, 29), QPointF(49, 29));
    QPainterPath trace;
    // Two periods over the 40-pixel screen, with amplitude 11 about its middle line at y 29.
    for (int i = 0; i <= 60; ++i) {
        const double x = 9 + 40.0 * i / 60;
        const double y = 29 - 11 * std::sin(4 * M_PI * i / 60);
        i == 0 ? trace.moveTo(x, y) : trace.lineTo(x, y);
    }
    p.setPen(QPen(QColor(0, 255, 0), 2));
    p.drawPath(trace);
    p.setPen(Qt::NoPen);
    // Three knobs to the right of the screen, at y 18, 29 and 40.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(90, 90, 90));
        p.drawEllipse(QPointF(55, 18 + 11 * i), 3, 3);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output-directory\n", argv[0]);
        return 2;
    }
    // The application object must exist before fonts can be used to draw text.
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The three folders are created under the output directory; if any cannot be made, nothing is
    // drawn.
    if (!out.mkpath("bitmaps") || !out.mkpath("icons") || !out.mkpath("pointers")) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const auto faces = Faces();
    bool ok = true;
    // Every id from kBitmapFirst to kBitmapLast gets a file, so a lookup of any id in that range
    // finds a PNG.
    for (int id = kBitmapFirst; id <= kBitmapLast; ++id) {
        QImage image;
        if (id == kBitmapHelpBubbleGround) {
            image = BubbleGround();
        } else if (auto it = faces.find(id); it != faces.end()) {
            image = Face(it->second.first, it->second.second);
        } else {
            image = Face({}, false); // an id no switch uses: an empty face
        }
        // Save runs before the && ok, so every image is attempted after a failure; any failure
        // makes the exit status 1.
        ok = Save(image, out.filePath(QString("bitmaps/%1.png").arg(id))) && ok;
    }
    ok = Save(Pointer(), out.filePath(QString("pointers/%1.png").arg(kPointerDisplay))) && ok;
    ok = Save(FrameIcon(), out.filePath(QString("icons/%1.png").arg(kIconFrame))) && ok;
    return ok ? 0 : 1;
}
