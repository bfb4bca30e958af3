// Function switch row: faces from the plug-in's 16-colour pictures, the drag pointer from its two
// bit planes, the channel found under the pointer at the release, and the "Set to" dialog.
#include "app/panel_views/function_switches_view.h"

#include <QApplication>
#include <QBitmap>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QUiLoader>
#include <dlfcn.h>

#include "app/dialogs/template_dialog.h"
#include "app/widgets/help_bubble_hook.h"
#include "ids/control_ids.h"
#include "texts/texts.h"

namespace k740 {

namespace {
constexpr int kSwitchSize[2] = {42, 21};
// Switch index i goes to column i % 7 and row i / 7.
constexpr int kPerRow = 7;

using FaceLookup = const unsigned char* (*)(unsigned int);
using PaletteLookup = const unsigned int* (*)();
using PointerLookup = int (*)(unsigned int, const unsigned char**, const unsigned char**, int*,
                              int*);
using DialogLookup = const char* (*)(unsigned int);

// Looks up an exported function by name; a null plug-in or a missing symbol gives nullptr, and
// each caller checks for it.
template <typename F> F Export(void* plugin, const char* name) {
    return plugin ? reinterpret_cast<F>(dlsym(plugin, name)) : nullptr;
}

QPixmap Face(void* plugin, int n) {
    auto face = Export<FaceLookup>(plugin, "k740fnc_face");
    auto palette = Export<PaletteLookup>(plugin, "k740fnc_palette");
    const unsigned char* bits = face ? face(static_cast<unsigned>(kFunctionIdBase + n)) : nullptr;
    if (bits == nullptr || palette == nullptr) {
        return {};
    }
    QImage image(K740FNC_FACE_WIDTH, K740FNC_FACE_HEIGHT, QImage::Format_RGB32);
    for (int y = 0; y < K740FNC_FACE_HEIGHT; ++y) {
        for (int x = 0; x < K740FNC_FACE_WIDTH; ++x) {
            // Each byte holds two 4-bit palette indices, high nibble first: byte 0xAB gives index
            // 10 at an even x and index 11 at the next x.
            const unsigned char pair = bits[y * K740FNC_FACE_STRIDE + x / 2];
            const int index = x % 2 == 0 ? pair >> 4 : pair & 0x0F;
            // Palette entries are read as RGB, and the alpha byte is forced to opaque.
            image.setPixel(x, y, 0xFF000000u | palette()[index]);
        }
    }
    return QPixmap::fromImage(image);
}

QCursor DragPointer(void* plugin) {
    auto pointer = Export<PointerLookup>(plugin, "k740fnc_pointer");
    const unsigned char* image = nullptr;
    const unsigned char* mask = nullptr;
    int hotX = 0;
    int hotY = 0;
    // The pointer for the first function id serves every switch; without it, the drag pointer is
    // the plain arrow.
    if (pointer == nullptr || !pointer(K740FNC_FIRST_ID, &image, &mask, &hotX, &hotY)) {
        return QCursor(Qt::ArrowCursor);
    }
    // Qt's bitmap cursor: bitmap 1 = black, mask 1 = drawn; rows of 4 bytes, MSB first.
    auto plane = [](const unsigned char* bits) {
        // The image only wraps the plug-in's bytes; copy() gives the bitmap pixels of its own.
        QImage picture(bits, K740FNC_POINTER_SIZE, K740FNC_POINTER_SIZE, 4, QImage::Format_Mono);
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        return QBitmap::fromImage(picture.copy());
    };
    return QCursor(plane(image), plane(mask), hotX, hotY);
}

// The "Set to" dialog of the plug-in: the channel chosen, -1 for Cancel or none.
int RunSetToDialog(void* plugin, QWidget* parent) {
    auto dialogXml = Export<DialogLookup>(plugin, "k740fnc_dialog");
    const char* xml = dialogXml ? dialogXml(K740FNC_SET_TO_DIALOG) : nullptr;
    if (xml == nullptr) {
        return -1;
    }
    QByteArray bytes(xml);
    QBuffer buffer(&bytes);
    QUiLoader loader;
    std::unique_ptr<QDialog> dialog =
        TemplateDialog(std::unique_ptr<QWidget>(loader.load(&buffer)), parent);
    if (dialog == nullptr) {
        return -1;
    }
    int chosen = -1;
    for (int ch = 0; ch < kChannels; ++ch) {
        // A radio button named after a channel's control id records that channel when clicked. The
        // last click before OK wins, and no click leaves -1.
        if (auto* radio =
                dialog->findChild<QRadioButton*>(QStringLiteral("id%1").arg(kControlChannel[ch]))) {
            // chosen is captured by reference and read once exec has returned, while it still
            // exists.
            QObject::connect(radio, &QRadioButton::clicked, dialog.get(),
                             [&chosen, ch] { chosen = ch; });
        }
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog->exec() == QDialog::Accepted ? chosen : -1;
}

} // namespace

FunctionSwitchModel::FunctionSwitchModel(FunctionSwitches& host, int n,
                                         std::function<int()> channelUnderPointer,
                                         std::function<void()> changed)
    : host_(host), n_(n), channelUnderPointer_(std::move(channelUnderPointer)),
      changed_(std::move(changed)) {}

void FunctionSwitchModel::Toggle() {
    // The host gets the channel under the pointer at the moment of release, or -1 when there is
    // none.
    host_.Released(n_, channelUnderPointer_ ? channelUnderPointer_() : -1);
    if (changed_) {
        changed_();
    }
}

int FunctionSwitchesView::ChannelAt(const QPoint& global) {
    // Walks from the widget under the point up through its parents, so a point on a child of a
    // channel button still finds that channel.
    for (QWidget* w = QApplication::widgetAt(global); w != nullptr; w = w->parentWidget()) {
        for (int ch = 0; ch < kChannels; ++ch) {
            if (w->objectName() == QStringLiteral("id%1").arg(kControlChannel[ch])) {
                return ch;
            }
        }
    }
    return -1;
}

FunctionSwitchesView::FunctionSwitchesView(QWidget* area, FunctionSwitches& host, void* plugin)
    : host_(host) {
    const QCursor pointer = DragPointer(plugin);
    // Functions are numbered from 1, while the model and switch arrays are indexed by n - 1.
    for (int n = 1; n <= kFunctionCount; ++n) {
        models_[n - 1] = std::make_unique<FunctionSwitchModel>(
            host, n, [] { return ChannelAt(QCursor::pos()); }, [this] { Sync(); });
        auto* sw = new FNCSwitchClass(area, n, *models_[n - 1], Face(plugin, n), pointer,
                                      [this, n, area, plugin] {
                                          // A chosen channel is assigned to the function; either
                                          // way, all switches are synced afterwards.
                                          const int ch = RunSetToDialog(plugin, area->window());
                                          if (ch >= 0) {
                                              host_.AssignByDialog(n, ch);
                                          }
                                          Sync();
                                      });
        const int i = n - 1;
        // For example, i = 8 is placed at column 1, row 1, at x = 3 + 43 = 46 and y = 2 + 21 = 23.
        sw->setGeometry(3 + (i % kPerRow) * (kSwitchSize[0] + 1),
                        2 + (i / kPerRow) * kSwitchSize[1], kSwitchSize[0], kSwitchSize[1]);
        sw->setEnabled(host.Enabled(n));
        sw->show();
        switches_[i] = sw;
    }
    Sync();
}

// A QPointer reads null once Qt has already deleted the switch with its parent, and deleting null
// does nothing.
FunctionSwitchesView::~FunctionSwitchesView() {
    for (const QPointer<FNCSwitchClass>& sw : switches_) {
        delete sw.data();
    }
}

void FunctionSwitchesView::Sync() {
    for (int n = 1; n <= kFunctionCount; ++n) {
        // Each model copies the host's on state into its switch state, and its switch is
        // repainted.
        models_[n - 1]->Sync();
        if (switches_[n - 1] != nullptr) {
            switches_[n - 1]->update();
        }
    }
}

FNCSwitchClass::FNCSwitchClass(QWidget* area, int n, FunctionSwitchModel& model, QPixmap face,
                               QCursor dragPointer, std::function<void()> keyDialog)
    : TSwitch(area, kFunctionIdBase + n, &model), face_(std::move(face)),
      dragPointer_(std::move(dragPointer)), keyDialog_(std::move(keyDialog)) {}

void FNCSwitchClass::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The drag pointer shows while the left button is held and is removed at any release.
        setCursor(dragPointer_);
    }
    TSwitch::mousePressEvent(event);
}

void FNCSwitchClass::mouseReleaseEvent(QMouseEvent* event) {
    unsetCursor();
    TSwitch::mouseReleaseEvent(event);
}

namespace {
// A key that types or confirms opens the dialog; modifiers, their combinations (Alt+F opens
// the File menu) and function keys (F1 is help) are left to the window.
bool OpensSetToDialog(const QKeyEvent& event) {
    const int key = event.key();
    const bool modifierKey = key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
                             key == Qt::Key_Meta || key == Qt::Key_AltGr ||
                             key == Qt::Key_Super_L || key == Qt::Key_Super_R;
    // Key_F1 through Key_F35 are consecutive in Qt's enum, so one range covers all of them.
    const bool functionKey = key >= Qt::Key_F1 && key <= Qt::Key_F35;
    const bool combination =
        (event.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier)) != 0;
    return !modifierKey && !functionKey && !combination && key != Qt::Key_Escape &&
           key != Qt::Key_Tab && key != Qt::Key_Backtab;
}
} // namespace

void FNCSwitchClass::keyPressEvent(QKeyEvent* event) {
    HideHelpBubble();
    // Only a switch that is off opens the dialog, and auto-repeats are ignored, so a held key
    // opens it once.
    if (State() == 0 && keyDialog_ && !event->isAutoRepeat() && OpensSetToDialog(*event)) {
        keyDialog_();
        return;
    }
    TSwitch::keyPressEvent(event);
}

} // namespace k740
