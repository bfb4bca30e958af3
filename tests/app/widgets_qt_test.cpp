// The switch family drawn offscreen: faces by class and state, the lamp's colour codes, the
// three-position faces, the click and the space bar, attachment to a template item and the spin
// button with its edit.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/resources/resource_library.h"
#include "app/widgets/frame_pacer.h"
#include "app/widgets/help_bubble_hook.h"
#include "app/widgets/tbswitch.h"
#include "app/widgets/tled.h"
#include "app/widgets/tswitch.h"
#include "app/widgets/ttipix.h"
#include "app/widgets/tupdownswitch.h"
#include "app/widgets/txedit.h"
#include "ids/bitmap_ids.h"
#include "settings/settings_keys.h"
#include "support/qt_test_environment.h"
#include "texts/texts.h"

namespace k740 {
namespace {

// The environment loads the resources and texts that BitmapById, TextById and the template
// captions read.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new test::QtTestEnvironment(test::QtTestEnvironment::Libraries::ResourcesAndTexts));

// Every grabbed switch is first resized to 40 x 24, so the probe points below are fixed pixels.
constexpr QSize kSize(40, 24);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

// The grab is converted to RGB32 so that colour probes and whole-image comparisons do not depend
// on the format grab produces.
QImage Picture(QWidget& w) {
    w.resize(kSize);
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The indicator strip's inside, upper and lower slide segments.
QColor StripMiddle(const QImage& i) {
    // With a 40 x 24 picture, the strip probe is at (34, 12). The upper segment is at (33, 6) and
    // the lower one at (33, 17).
    return At(i, kSize.width() - 6, kSize.height() / 2);
}
QColor UpperSegment(const QImage& i) {
    return At(i, kSize.width() - 7, 6);
}
QColor LowerSegment(const QImage& i) {
    return At(i, kSize.width() - 7, kSize.height() - 7);
}

// The face area left of the indicator, for comparing faces of two switches.
QImage Face(const QImage& i) {
    // The copy starts at (4, 4) and is 27 x 16. It covers x 4 to 30, so it leaves out the 4-pixel
    // frame and the indicator columns from 31 on.
    return i.copy(4, 4, kSize.width() - 13, kSize.height() - 8);
}

SwitchColour Blue() {
    // This writes pure blue into the shared colour table's CursorV2 slot, and the switch colour is
    // taken from that slot. The change lasts for the rest of the run.
    ColourTable()[Index(ColourSlot::CursorV2)] = 0x0000FF;
    return SwitchColour::Table(ColourSlot::CursorV2);
}

// Each case names a switch class, makes it on a parent with a model, and checks its pictures for
// state 0 and state 1.
TEST(SwitchFaces, IndicatorsByClassAndState) {
    struct Case {
        const char* name;
        std::function<TSwitch*(QWidget*, SwitchModel*)> make;
        std::function<void(const QImage& off, const QImage& on)> check;
    };
    const Case cases[] = {
        {"TSwitch red/green",
         [](QWidget* p, SwitchModel* m) { return new TSwitch(p, 5000, m, Blue()); },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(StripMiddle(off), kRed);
             EXPECT_EQ(StripMiddle(on), kGreen);
         }},
        {"TBSwitch red/green",
         [](QWidget* p, SwitchModel* m) {
             return new TBSwitch(p, 5000, m, Blue(), kBitmapUpArrow, kBitmapDownArrow);
         },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(StripMiddle(off), kRed);
             EXPECT_EQ(StripMiddle(on), kGreen);
             EXPECT_EQ(Face(off), Face(on)) << "the face does not follow the state";
         }},
        {"TBSmallSwitch slide",
         [](QWidget* p, SwitchModel* m) {
             return new TBSmallSwitch(p, 5000, m, Blue(), kBitmapDcCoupling, kBitmapAcCoupling);
         },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(UpperSegment(off), kBlue);
             EXPECT_EQ(LowerSegment(off), kLightGrey);
             EXPECT_EQ(UpperSegment(on), kLightGrey);
             EXPECT_EQ(LowerSegment(on), kBlue);
             EXPECT_NE(Face(off), Face(on)) << "the face follows the state";
         }},
        {"TSmallSwitch slide",
         [](QWidget* p, SwitchModel* m) { return new TSmallSwitch(p, 5000, m, Blue()); },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(UpperSegment(off), kBlue);
             EXPECT_EQ(LowerSegment(on), kBlue);
         }},
        {"TBitSwitch filled",
         [](QWidget* p, SwitchModel* m) {
             return new TBitSwitch(p, 5000, m, Blue(), kBitmapRangePlus, kBitmapRangePlus);
         },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(StripMiddle(off), kBlue);
             EXPECT_EQ(StripMiddle(on), kBlue);
         }},
        {"TBitmapSwitch no indicator",
         [](QWidget* p, SwitchModel* m) {
             return new TBitmapSwitch(p, 5000, m, Blue(), kBitmapGroundOn, kBitmapGroundOff);
         },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(At(off, kSize.width() - 8, kSize.height() / 2), kLightGrey);
             EXPECT_NE(Face(off), Face(on));
         }},
        {"TSwitchButton no indicator",
         [](QWidget* p, SwitchModel* m) { return new TSwitchButton(p, 5000, m, Blue()); },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(At(off, kSize.width() - 8, kSize.height() / 2), kLightGrey);
             EXPECT_EQ(off, on);
         }},
        {"TPSwitch lamp when on",
         [](QWidget* p, SwitchModel* m) { return new TPSwitch(p, 5000, m, Blue()); },
         [](const QImage& off, const QImage& on) {
             EXPECT_EQ(StripMiddle(off), kRed);
             EXPECT_EQ(StripMiddle(on), kGreen);
             // Lamp centre: 13 pixels left of the face's right edge, 7 below its top.
             const int x = kSize.width() - 4 - 13, y = 4 + 7;
             EXPECT_EQ(At(on, x, y), kBlue);
             EXPECT_EQ(At(off, x, y), kLightGrey);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        SwitchModel model;
        // The unique_ptr is declared after the parent, so it is destroyed first. The switch's
        // QObject destructor then takes it off the parent's children before the parent could
        // delete it a second time.
        std::unique_ptr<TSwitch> s(c.make(&parent, &model));
        const QImage off = Picture(*s);
        model.SetState(1);
        const QImage on = Picture(*s);
        c.check(off, on);
        // The raised frame: white inside the top-left edge, black along the bottom-right.
        EXPECT_EQ(At(off, 2, 1), QColor(Qt::white));
        EXPECT_EQ(At(off, 2, kSize.height() - 1), QColor(Qt::black));
    }
}

// The single-bitmap switches have no model, and their faces serve as references. The pair shows
// its second bitmap in state 0 and its first in state 1.
TEST(SwitchFaces, BitmapFacesFollowTheState) {
    QWidget parent;
    SwitchModel model;
    TBitmapSwitch pair(&parent, 5000, &model, SwitchColour::Grey(), kBitmapUpArrow,
                       kBitmapDownArrow);
    TBitmapSwitch up(&parent, 5001, nullptr, SwitchColour::Grey(), kBitmapUpArrow);
    TBitmapSwitch down(&parent, 5002, nullptr, SwitchColour::Grey(), kBitmapDownArrow);
    EXPECT_EQ(Face(Picture(pair)), Face(Picture(down))) << "off shows Bitmap2";
    model.SetState(1);
    EXPECT_EQ(Face(Picture(pair)), Face(Picture(up))) << "on shows Bitmap1";
    EXPECT_NE(Face(Picture(up)), Face(Picture(down)));
}

// The first and last rows of a picture's face area with dark ink, and their dark pixels.
struct InkRows {
    int first = -1, last = -1;
    int firstWidth = 0, lastWidth = 0;
};
// Rows inside a 4-pixel margin are scanned, and pixels with a grey level below 96 count as ink.
// first and last stay -1 when no row has ink.
InkRows Ink(const QImage& image) {
    InkRows rows;
    for (int y = 4; y < image.height() - 4; ++y) {
        int dark = 0;
        for (int x = 4; x < image.width() - 4; ++x) {
            dark += qGray(image.pixel(x, y)) < 96 ? 1 : 0;
        }
        if (dark > 0) {
            if (rows.first < 0) {
                rows.first = y;
                rows.firstWidth = dark;
            }
            rows.last = y;
            rows.lastWidth = dark;
        }
    }
    return rows;
}

// The ink must span at least 9 rows, so the bitmap is scaled to fit the narrow face and not shrunk
// to a point. The width of the first and last ink rows tells the tip from the stem.
TEST(SwitchFaces, ANarrowSwitchShowsItsBitmapAsLargeAsItFits) {
    // The number buttons of the data file panel: 18 pixels wide, 10 of them for the face.
    QWidget parent;
    TBitmapSwitch up(&parent, 5113, nullptr, SwitchColour::Grey(), kBitmapUpArrow);
    TBitmapSwitch down(&parent, 5112, nullptr, SwitchColour::Grey(), kBitmapDownArrow);
    up.resize(18, 25);
    down.resize(18, 25);
    const InkRows upInk = Ink(up.grab().toImage());
    const InkRows downInk = Ink(down.grab().toImage());
    EXPECT_GE(upInk.last - upInk.first + 1, 9) << "the arrow shrank to a dot";
    EXPECT_GE(downInk.last - downInk.first + 1, 9) << "the arrow shrank to a dot";
    // An up arrow ends in its tip at the top and its stem at the bottom; a down arrow the reverse.
    EXPECT_LT(upInk.firstWidth, upInk.lastWidth);
    EXPECT_GT(downInk.firstWidth, downInk.lastWidth);
}

// The switch takes the template item named id5158, with its caption "TF A" at 28 x 26 and a
// 7-point font.
TEST(SwitchFaces, ACaptionWiderThanItsSwitchIsMadeSmallerNotCut) {
    // The trigger filter switches of the main template: "TF A" on 28 x 26 pixels, of which 15
    // are left for the caption beside the indicator.
    QWidget form;
    form.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    auto* item = new QPushButton(QStringLiteral("TF A"), &form);
    item->setObjectName("id5158");
    item->setGeometry(0, 0, 28, 26);
    TSwitch s(&form, 5158);
    const QRect textArea(4, 4, 15, 18);
    const QImage image = s.grab().toImage();
    QRect ink;
    for (int y = textArea.top(); y <= textArea.bottom(); ++y) {
        for (int x = textArea.left(); x <= textArea.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    // The ink box must stay off the area's left and right columns. Ink touching either edge would
    // mean the caption runs past it and is cut.
    ASSERT_FALSE(ink.isEmpty()) << "no caption drawn";
    EXPECT_GT(ink.left(), textArea.left()) << "cut at the left";
    EXPECT_LT(ink.right(), textArea.right()) << "cut at the right";

    // FitCaption keeps the form's font when the text fits, as in the 200-wide area and for "T/div"
    // in 44 x 16. Otherwise it picks a smaller font whose bounding box fits, but never below
    // kLeastCaptionPixels.
    const struct {
        QRect area;
        const char* text;
        bool sameFont;
    } cases[] = {
        {textArea, "TF A", false},
        {QRect(0, 0, 200, 18), "TF A", true},
        {QRect(0, 0, 44, 16), "T/div", true},
    };
    for (const auto& c : cases) {
        const CaptionSetting setting = FitCaption(form.font(), c.area, c.text);
        const QRect needed = QFontMetrics(setting.font).boundingRect(c.area, setting.flags, c.text);
        EXPECT_LE(needed.width(), c.area.width()) << c.text;
        EXPECT_LE(needed.height(), c.area.height()) << c.text;
        EXPECT_EQ(setting.font == form.font(), c.sameFont) << c.text;
        EXPECT_GE(QFontInfo(setting.font).pixelSize(), kLeastCaptionPixels) << c.text;
    }
}

// The ids 5900 to 5902 give throwaway single-bitmap slide switches whose faces serve as
// references. At each position exactly one reference face must equal the probe's face.
TEST(SwitchFaces, ThreePositionSwitchCyclesItsBitmaps) {
    QWidget parent;
    ThreePositionSwitch model;
    TBSmall3Switch probe(&parent, 5011, &model, Blue(), kBitmapProbe1To1, kBitmapProbe1To10,
                         kBitmapProbe1To100);
    const int ids[3] = {kBitmapProbe1To1, kBitmapProbe1To10, kBitmapProbe1To100};
    QImage faces[3];
    for (int i = 0; i < 3; ++i) {
        // A slide switch with one bitmap: the same face area, showing that bitmap.
        TBSmallSwitch single(&parent, 5900 + i, nullptr, SwitchColour::Grey(), ids[i]);
        faces[i] = Face(Picture(single));
    }
    // Toggle goes 0, 1, 2 and back to 0. The upper segment stays lit in every position, unlike the
    // two-state slide switch, whose segments swap.
    for (int expected : {0, 1, 2, 0}) {
        EXPECT_EQ(model.Position(), expected);
        const QImage shown = Face(Picture(probe));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown == faces[i], i == expected)
                << "position " << expected << " bitmap " << i;
        }
        EXPECT_EQ(UpperSegment(Picture(probe)), kBlue) << "upper segment always lit";
        probe.Toggle();
    }
}

TEST(SwitchFaces, LedColourCodes) {
    QWidget parent;
    TLed led(&parent, 5150);
    led.resize(kSize);
    const QPoint centre(kSize.width() / 2, kSize.height() / 2);
    // A new lamp starts with code 8, which the table below shows as red.
    EXPECT_EQ(led.ColorCode(), 8);
    struct {
        int code;
        QColor colour;
    } cases[] = {
        {12, kRed},           {0, kRed}, {6, kGreen}, {3, kBlue}, {10, QColor(255, 255, 255)},
        {1, QColor(0, 0, 0)}, {8, kRed}};
    // Each code is set with no second colour, and the centre pixel is probed. Codes 12, 0 and 8
    // all give red.
    for (const auto& c : cases) {
        led.ChangeColors(c.code, 0);
        EXPECT_EQ(led.grab().toImage().pixelColor(centre), c.colour) << c.code;
    }
    // A second code splits the lamp. The probe 4 pixels left of the centre shows the first colour
    // and the probe 4 pixels right shows the second. Setting the second code to 0 makes the lamp
    // one colour again.
    led.ChangeColors(6, 3);
    const QImage two = led.grab().toImage();
    EXPECT_EQ(two.pixelColor(centre.x() - 4, centre.y()), kGreen);
    EXPECT_EQ(two.pixelColor(centre.x() + 4, centre.y()), kBlue) << "second colour on the right";
    led.ChangeColors(6, 0);
    EXPECT_EQ(led.SecondColorCode(), 0);
    EXPECT_EQ(led.grab().toImage().pixelColor(centre.x() + 4, centre.y()), kGreen);
}

// A widget that changes faster than frames are shown: the first change after a quiet frame is
// painted at once, the changes that follow within the frame wait, and the next frame paints them
// all at once; none is left unpainted.
TEST(FramePacer, ChangesFasterThanFramesArePaintedOnceWithTheNextFrame) {
    class Counting : public QWidget {
    public:
        // qOverload picks the no-argument overload of QWidget::repaint. The pacer calls it to
        // paint at once, and paintEvent reports each frame through Painted.
        FramePacer frames{this, qOverload<>(&QWidget::repaint)};
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent*) override {
            frames.Painted();
            ++paints;
        }
    };
    Counting widget;
    widget.resize(kSize);
    widget.show();
    // Events are processed in 1 ms slices, so the pacer's timer can fire while the test waits.
    auto runEventsFor = [](std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            QApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // Three idle frames make sure the next Request finds a quiet frame. The paint count is read
    // only after that.
    runEventsFor(std::chrono::milliseconds(3 * FramePacer::kFrameMs));
    const int before = widget.paints;
    widget.frames.Request();
    // repaint paints synchronously, so the count rises without any events being processed.
    EXPECT_EQ(widget.paints, before + 1) << "a change after a quiet frame is painted at once";
    for (int i = 0; i < 5; ++i) {
        widget.frames.Request();
    }
    EXPECT_EQ(widget.paints, before + 1) << "changes within the frame wait for the next";
    runEventsFor(std::chrono::milliseconds(5 * FramePacer::kFrameMs));
    // Five frames of waiting give exactly one more paint for all five requests.
    EXPECT_EQ(widget.paints, before + 2) << "the next frame paints them, once";
}

TEST(SwitchInput, SpaceAndLeftButtonReleaseToggleTheModel) {
    QWidget parent;
    int actions = 0;
    // The action runs once for each toggle of the model, so actions counts the toggles.
    ActionSwitch model([&](int) { ++actions; });
    TSwitch s(&parent, 5005, &model);
    s.resize(kSize);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(&s, &space);
    EXPECT_EQ(model.State(), 1);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&s, &other);
    EXPECT_EQ(actions, 1) << "other keys do nothing";
    const QPointF inside(5, 5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, inside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&s, &press);
    EXPECT_EQ(actions, 1) << "a press only shows the switch pressed";
    // The press is not yet a toggle. The indicator only turns kGrey to show the switch held down.
    EXPECT_EQ(StripMiddle(s.grab().toImage().convertToFormat(QImage::Format_RGB32)), kGrey)
        << "pressed indicator";
    const QPointF outside(200, 200);
    QMouseEvent release(QEvent::MouseButtonRelease, outside, outside, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release lands at (200, 200), outside the 40 x 24 switch, and it still toggles.
    QApplication::sendEvent(&s, &release);
    EXPECT_EQ(actions, 2);
    EXPECT_EQ(model.State(), 0) << "a release toggles wherever the pointer is";
    QMouseEvent right(QEvent::MouseButtonRelease, inside, inside, Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&s, &right);
    EXPECT_EQ(actions, 2) << "the right button does nothing";
}

// The switch is made on the form, but the item with the matching object name sits inside a nested
// area. The switch is still found, and it takes the item's parent, geometry and caption.
TEST(SwitchAttach, TakesThePlaceAndCaptionOfTheTemplateItem) {
    QWidget form;
    QWidget area(&form);
    auto* item = new QPushButton("A very long caption", &area);
    item->setObjectName("id5009");
    item->setGeometry(10, 20, 60, 22);
    TSmallSwitch s(&form, 5009);
    EXPECT_EQ(s.parentWidget(), &area);
    EXPECT_EQ(s.geometry(), QRect(10, 20, 60, 22));
    // "A very long" is exactly the first 11 characters. The rest of the caption is dropped.
    EXPECT_EQ(s.Caption(), "A very long") << "at most 11 characters";
    // The item is removed, so the only widget left under that name is the switch.
    EXPECT_EQ(form.findChildren<QWidget*>("id5009").size(), 1) << "the item is gone";
    EXPECT_EQ(form.findChild<QWidget*>("id5009"), &s);
    TSwitch loose(&form, 5999);
    EXPECT_EQ(loose.parentWidget(), &form) << "without an item: a child of the form";
}

TEST(SpinButton, AddsItsStepWithinTheLimitsAndHandsTheValueToTheEdit) {
    QWidget form;
    TXEdit edit(&form, 5080);
    std::vector<int> values;
    edit.SetValueAction([&](int v) { values.push_back(v); });
    // The step is +1 for up and -1 for down, and the value stays within 0 to 999. The switches
    // change the edit's text and hand each new value to its value action.
    TUpDownSwitch up(&form, 5081, 1, &edit, 0, 999);
    TUpDownSwitch down(&form, 5082, -1, &edit, 0, 999);
    struct {
        const char* text;
        TUpDownSwitch* button;
        const char* result;
    } cases[] = {{"999", &up, "999"}, {"abc", &up, "1"}, {"5", &down, "4"}, {"0", &down, "0"}};
    for (const auto& c : cases) {
        edit.setText(c.text);
        c.button->Toggle();
        EXPECT_EQ(edit.text(), c.result) << c.text;
        EXPECT_EQ(edit.Value(), edit.text().toFloat());
    }
    EXPECT_EQ(values, (std::vector<int>{999, 1, 4, 0}));
    // The arrow follows the sign of the step alone. -512 gets the same bitmap as -1, +1 gets the
    // up arrow, and no edit is needed.
    TUpDownSwitch arrowUp(&form, 5083, 1, nullptr, 0, 1);
    TUpDownSwitch arrowDown(&form, 5084, -512, nullptr, 0, 1);
    EXPECT_EQ(down.Bitmap1().toImage(), arrowDown.Bitmap1().toImage());
    EXPECT_NE(up.Bitmap1().toImage(), down.Bitmap1().toImage());
    EXPECT_EQ(up.Bitmap1().toImage(), BitmapById(kBitmapUpArrow).toImage());
}

TEST(NumericEdit, ShowsTheStoredValueAndWritesItWhenDestroyed) {
    QWidget form;
    int written = -1;
    {
        TXEdit edit(&form, 5090);
        // The reader fills the text at once. The writer gets the value set by SetValue only when
        // the edit is destroyed at the end of the block.
        edit.SetKeys([] { return 42; }, [&](int v) { written = v; });
        EXPECT_EQ(edit.text(), "42");
        EXPECT_EQ(edit.Value(), 42.0f);
        edit.SetValue(17);
    }
    EXPECT_EQ(written, 17);
}

TEST(HelpBubbleWindow, ShowsTheControlsTextAndAnyActionOnAControlHidesIt) {
    QWidget client;
    client.resize(644, 449);
    client.move(0, 0);
    TTipix tipix(&client);
    tipix.SetHelpEnabled(true);
    const QPoint pointer = client.mapToGlobal(QPoint(630, 100));
    // Two checks 1100 ms apart, with the same pointer and control, are enough to show the bubble.
    tipix.ShowIfIdle(2000, pointer, 5050);
    tipix.ShowIfIdle(3100, pointer, 5050);
    ASSERT_FALSE(tipix.isHidden());
    EXPECT_EQ(tipix.Text(), QString::fromUtf8(TextById(5050)));
    EXPECT_FALSE(tipix.Text().isEmpty());
    EXPECT_EQ(tipix.height(), 17);
    // The pointer is at x 630 of a 644-wide client. The bubble is moved left until its right edge
    // is at 638, and its top is 20 pixels above the pointer's y of 100.
    EXPECT_EQ(tipix.x() + tipix.width(), 638) << "moved left at the right edge";
    EXPECT_EQ(tipix.y(), 80);

    TSwitch control(&client, 5011);
    control.resize(kSize);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QApplication::sendEvent(&control, &key);
    EXPECT_TRUE(tipix.isHidden()) << "a key on a control hides the bubble";

    // Control 5999 has no text, so the bubble falls back to text 1001.
    tipix.ShowIfIdle(4200, pointer, 5999);
    tipix.ShowIfIdle(5300, pointer, 5999);
    EXPECT_EQ(tipix.Text(), QString::fromUtf8(TextById(1001))) << "no text: the general one";
    HideHelpBubble();
    EXPECT_TRUE(tipix.isHidden());

    // With help switched off, the same rest that showed a bubble above shows nothing.
    tipix.SetHelpEnabled(false);
    tipix.ShowIfIdle(6400, pointer, 5050);
    tipix.ShowIfIdle(7500, pointer, 5050);
    EXPECT_TRUE(tipix.isHidden()) << "switched off: no new bubbles";
}

// A bubble window over a panel, switched on.
class BubbleRest : public ::testing::Test {
protected:
    BubbleRest() {
        client_.resize(644, 449);
        tipix_.SetHelpEnabled(true);
    }
    QPoint At(int x, int y) const { return client_.mapToGlobal(QPoint(x, y)); }
    // Two idle checks a rest apart with the pointer still over the control.
    void Rest(std::int64_t now, QPoint pointer, int controlId) {
        tipix_.ShowIfIdle(now, pointer, controlId);
        tipix_.ShowIfIdle(now + 1100, pointer, controlId);
    }

    // client_ is declared first, so it exists when tipix_ is given its address and outlives it.
    QWidget client_;
    TTipix tipix_{&client_};
};

// Moving straight on to a neighbouring control takes the old bubble away; the neighbour's own
// comes after the pointer rested there.
TEST_F(BubbleRest, APointerMovedToAnotherControlLosesTheOldBubble) {
    const QPoint first = At(300, 100);
    const QPoint next = At(340, 100);
    Rest(2000, first, 5050);
    ASSERT_FALSE(tipix_.isHidden());
    // A single check over another control hides the old bubble at once. The new bubble needs its
    // own rest.
    tipix_.ShowIfIdle(3300, next, 5051);
    EXPECT_TRUE(tipix_.isHidden()) << "the bubble of 5050 is gone over 5051";
    Rest(4400, next, 5051);
    ASSERT_FALSE(tipix_.isHidden());
    EXPECT_EQ(tipix_.Text(), QString::fromUtf8(TextById(5051)));
    tipix_.ShowIfIdle(5700, next, 6000);
    EXPECT_TRUE(tipix_.isHidden()) << "nor does it stay over the display";
}

// While a modal dialog (a message, a file dialog) is up, no bubble shows, and one that was
// shown goes.
TEST_F(BubbleRest, NoBubbleWhileAModalDialogIsOpen) {
    const QPoint pointer = At(300, 100);
    Rest(2000, pointer, 5050);
    ASSERT_FALSE(tipix_.isHidden());
    QDialog dialog;
    // While an application-modal dialog is the active modal widget, ShowIfIdle hides any bubble
    // and shows none. Bubbles come back once the dialog is hidden.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    tipix_.ShowIfIdle(3200, pointer, 5050);
    EXPECT_TRUE(tipix_.isHidden()) << "hidden when the dialog came";
    Rest(4300, pointer, 5050);
    EXPECT_TRUE(tipix_.isHidden()) << "none shown over the dialog";
    dialog.hide();
    Rest(6500, pointer, 5050);
    EXPECT_FALSE(tipix_.isHidden()) << "back after the dialog closed";
}

// A control's live value goes into its one bubble.
TEST_F(BubbleRest, AControlsNoteFollowsItsText) {
    // The note is added to the control's text after a colon. It is cleared afterwards, so no later
    // bubble for 5059 carries it.
    SetHelpBubbleNote(5059, "512 samples in view");
    Rest(2000, At(300, 100), 5059);
    EXPECT_EQ(tipix_.Text(), QString::fromUtf8(TextById(5059)) + ": 512 samples in view");
    SetHelpBubbleNote(5059, "");
}

TEST(HelpBubbleWindow, FunctionSwitchesTakeTheirTextFromTheFunctionLibrary) {
    // The function library is loaded from the build-given path and bound. The texts of 5901, 5907
    // and 5914 then come from FunctionTextById. Times of 1000 x id keep each rest clear of the one
    // before.
    void* functions = dlopen(K740FNC_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(functions, nullptr) << dlerror();
    BindFunctionLibrary(functions);
    QWidget client;
    client.resize(644, 449);
    TTipix tipix(&client);
    tipix.SetHelpEnabled(true);
    const QPoint pointer = client.mapToGlobal(QPoint(300, 300));
    for (int id : {5901, 5907, 5914}) {
        HideHelpBubble();
        tipix.ShowIfIdle(1000 * id, pointer, id);
        tipix.ShowIfIdle(1000 * id + 1100, pointer, id);
        EXPECT_FALSE(tipix.isHidden()) << id;
        EXPECT_EQ(tipix.Text(), QString::fromUtf8(FunctionTextById(id))) << id;
        EXPECT_NE(tipix.Text(), QString::fromUtf8(TextById(1001))) << id << " has its own text";
    }
    // The binding is removed before dlclose, so nothing stays bound to the unloaded library.
    BindFunctionLibrary(nullptr);
    dlclose(functions);
}

// By the time each window is destroyed, its choice is in the TipixHelp setting as 1 or 0. A new
// window starts with that choice.
TEST(HelpBubbleWindow, TheChoiceSurvivesARestart) {
    QWidget client;
    for (bool on : {true, false, true}) {
        {
            TTipix tipix(&client);
            tipix.SetHelpEnabled(on);
        }
        EXPECT_EQ(ReadSetting(key::TipixHelp), on ? 1 : 0);
        TTipix next(&client);
        EXPECT_EQ(next.HelpEnabled(), on);
    }
}

TEST(HelpBubbleWindow, ControlIdsAreFoundThroughParentsBelowTheClient) {
    QWidget client;
    QWidget control(&client);
    control.setObjectName("id5120");
    QWidget inner(&control);
    // ControlIdAt walks up from the widget and reads the number from the first parent named "id"
    // plus a number. It stops at the client, so the client itself and an unnamed child both give
    // -1.
    EXPECT_EQ(ControlIdAt(&inner, &client), 5120);
    EXPECT_EQ(ControlIdAt(&client, &client), -1);
    QWidget plain(&client);
    EXPECT_EQ(ControlIdAt(&plain, &client), -1);
}

} // namespace
} // namespace k740
