// Text access by id over the text library and the function library's string table.
#include "texts/texts.h"

#include <climits>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace k740 {

namespace {

// The C interface both libraries export: the text of an id, or NULL when the id is not theirs.
using StringLookup = const char* (*)(unsigned int id);

void* textLibrary = nullptr;
StringLookup textLookup = nullptr;
StringLookup functionLookup = nullptr;

std::string ProgramDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.rfind('/') + 1);
}

// Copies text into buffer, cut to size - 1 bytes without splitting a UTF-8 character.
const char* CopyCut(const char* text, char* buffer, size_t size) {
    size_t length = text ? std::strlen(text) : 0;
    if (length > size - 1) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    if (length > 0)
        std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// The program carries no texts of its own, so a missing or empty text stays empty.
const char* Lookup(StringLookup lookup, int id, char* buffer, size_t size) {
    const char* text = lookup && id >= 0 ? lookup(static_cast<unsigned int>(id)) : nullptr;
    return CopyCut(text, buffer, size);
}

} // namespace

void* OpenCompanionLibrary(const char* fileName) {
    if (std::strchr(fileName, '/') == nullptr) {
        const std::string local = ProgramDirectory() + fileName;
        if (void* handle = dlopen(local.c_str(), RTLD_NOW | RTLD_LOCAL))
            return handle;
    }
    return dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
}

bool LoadTextLibrary(const char* fileName) {
    UnloadTextLibrary();
    void* handle = OpenCompanionLibrary(fileName);
    if (handle == nullptr)
        return false;
    auto lookup = reinterpret_cast<StringLookup>(dlsym(handle, "k740txt_string"));
    if (lookup == nullptr) {
        dlclose(handle);
        return false;
    }
    textLibrary = handle;
    textLookup = lookup;
    return true;
}

void UnloadTextLibrary() {
    textLookup = nullptr;
    if (textLibrary != nullptr)
        dlclose(textLibrary);
    textLibrary = nullptr;
}

bool TextLibraryLoaded() {
    return textLookup != nullptr;
}

void BindFunctionLibrary(void* handle) {
    functionLookup =
        handle ? reinterpret_cast<StringLookup>(dlsym(handle, "k740fnc_string")) : nullptr;
}

const char* TextById(int id) {
    static char buffer[128];
    return Lookup(textLookup, id, buffer, sizeof buffer);
}

const char* CaptionById(int id) {
    static char buffer[128];
    return Lookup(textLookup, id, buffer, sizeof buffer);
}

const char* FunctionTextById(int id) {
    static char buffer[50];
    return Lookup(functionLookup, id, buffer, sizeof buffer);
}

} // namespace k740
