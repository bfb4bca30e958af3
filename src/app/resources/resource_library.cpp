// Access to libk740res.so: it is opened by file name and asked for the resource path of an id.
#include "app/resources/resource_library.h"

#include <QFile>
#include <QUiLoader>
#include <dlfcn.h>

#include "texts/texts.h"

namespace k740 {

namespace {

// These values are the first argument of the library's k740res_path, so their numbers are part of
// that call.
enum Kind { Dialog = 0, Bitmap = 1, Icon = 2, Pointer = 3 };

using PathFunction = const char* (*)(int kind, unsigned int id);

// g_library and g_path are set and cleared together, so g_path is non-null only while the library
// is open.
void* g_library = nullptr;
PathFunction g_path = nullptr;

QString PathOf(Kind kind, int id) {
    // A missing library and a negative id both give an empty string, which every caller below
    // treats as no resource.
    if (g_path == nullptr || id < 0) {
        return {};
    }
    const char* path = g_path(kind, static_cast<unsigned int>(id));
    // A null answer from the library also gives an empty string.
    return path ? QString::fromUtf8(path) : QString();
}

} // namespace

bool LoadResourceLibrary(const char* fileName) {
    // A second call keeps the library already open and reports success, even when fileName
    // differs.
    if (g_library != nullptr) {
        return true;
    }
    g_library = OpenCompanionLibrary(fileName);
    if (g_library == nullptr) {
        return false;
    }
    g_path = reinterpret_cast<PathFunction>(dlsym(g_library, "k740res_path"));
    // A library without the k740res_path entry is closed again, so ResourceLibraryLoaded stays
    // false.
    if (g_path == nullptr) {
        dlclose(g_library);
        g_library = nullptr;
        return false;
    }
    return true;
}

void UnloadResourceLibrary() {
    if (g_library != nullptr) {
        // g_path is cleared before dlclose because it points into the library being released.
        g_path = nullptr;
        dlclose(g_library);
        g_library = nullptr;
    }
}

bool ResourceLibraryLoaded() {
    return g_library != nullptr;
}

QWidget* LoadTemplate(int id, QWidget* parent) {
    QFile file(PathOf(Dialog, id));
    // An empty path opens nothing, and so does an unreadable file; both give nullptr.
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return nullptr;
    }
    QUiLoader loader;
    return loader.load(&file, parent);
}

QPixmap BitmapById(int id) {
    const QString path = PathOf(Bitmap, id);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon IconById(int id) {
    const QString path = PathOf(Icon, id);
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QCursor PointerById(int id) {
    const QString path = PathOf(Pointer, id);
    if (path.isEmpty()) {
        return QCursor(Qt::ArrowCursor);
    }
    const QPixmap picture(path);
    // The hot spot is half the picture's size: a 32 by 32 picture gives (16, 16).
    return QCursor(picture, picture.width() / 2, picture.height() / 2);
}

void TakeItemPlace(QWidget* widget, QWidget* form, int id) {
    // Id 42 gives "id42", the same naming ControlById and the frame's menu lookups use.
    const QString name = QStringLiteral("id%1").arg(id);
    QWidget* item = form != nullptr ? form->findChild<QWidget*>(name) : nullptr;
    widget->setObjectName(name);
    if (item == nullptr) {
        widget->setParent(form);
        widget->hide();
        return;
    }
    // The widget takes the item's parent, geometry and visibility before the item is deleted.
    // Afterwards the widget alone carries the name.
    widget->setParent(item->parentWidget());
    widget->setGeometry(item->geometry());
    widget->setVisible(!item->isHidden());
    delete item;
}

} // namespace k740
