// Id lookup of libk740res.so: which dialogs, bitmaps, icons and pointers it holds.
#include "k740res.h"

#include <QFile>
#include <QString>
#include <string>
#include <unordered_map>

namespace {

const char* Folder(int kind) {
    switch (kind) {
    case K740RES_DIALOG:
        return "dialogs";
    case K740RES_BITMAP:
        return "bitmaps";
    case K740RES_ICON:
        return "icons";
    case K740RES_POINTER:
        return "pointers";
    default:
        return nullptr;
    }
}

} // namespace

extern "C" const char* k740res_path(int kind, unsigned int id) {
    const char* folder = Folder(kind);
    if (folder == nullptr) {
        return nullptr;
    }
    // Paths are made once per id and kept for the life of the library.
    static std::unordered_map<unsigned long long, std::string> paths;
    const unsigned long long key = (static_cast<unsigned long long>(kind) << 32) | id;
    auto it = paths.find(key);
    if (it == paths.end()) {
        const char* suffix = kind == K740RES_DIALOG ? ".ui" : ".png";
        std::string path = std::string(":/k740res/") + folder + "/" + std::to_string(id) + suffix;
        if (!QFile::exists(QString::fromStdString(path))) {
            path.clear();
        }
        it = paths.emplace(key, std::move(path)).first;
    }
    return it->second.empty() ? nullptr : it->second.c_str();
}
