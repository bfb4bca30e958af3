// Dialog templates, bitmaps, icons and pointers of the resource library, by id. Without the
// library every lookup comes back empty and the program runs on without them.
#pragma once
#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace k740 {

// Opens libk740res.so from the program's directory; false when it does not load.
bool LoadResourceLibrary(const char* fileName = "libk740res.so");
void UnloadResourceLibrary();
bool ResourceLibraryLoaded();

// A new widget built from dialog template id, or nullptr. Its controls are found by id.
QWidget* LoadTemplate(int id, QWidget* parent = nullptr);
QPixmap BitmapById(int id);
QIcon IconById(int id);
// Pointer with its hot spot at the centre of the picture; the arrow when there is none.
QCursor PointerById(int id);

// The control with id `id` below root (object name "id<number>"), or nullptr.
template <typename T> T* ControlById(QWidget* root, int id) {
    return root ? root->findChild<T*>(QStringLiteral("id%1").arg(id)) : nullptr;
}

// Takes the place, size and visibility of the template item "id<id>" below form; without one
// the widget is a hidden child of form.
void TakeItemPlace(QWidget* widget, QWidget* form, int id);

} // namespace k740
