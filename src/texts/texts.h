// Texts by numeric id: the wording comes from the text library libk740txt.so and the function
// names from the function library; without a library every text is empty.
#pragma once

namespace k740 {

// Opens a companion library by file name: from the program's own directory first, then through
// the normal library search. nullptr when it does not load.
void* OpenCompanionLibrary(const char* fileName);

// Loads the text library (kept until UnloadTextLibrary); false when it does not load, and the
// texts then stay empty.
bool LoadTextLibrary(const char* fileName = "libk740txt.so");
void UnloadTextLibrary();
bool TextLibraryLoaded();

// Uses the string table of an opened function library (nullptr: none) for FunctionTextById.
// The caller keeps the handle open while texts are read.
void BindFunctionLibrary(void* handle);

// Each returns its own static buffer, overwritten by the next call of the same function: at most
// 127 characters for TextById and CaptionById, 49 for FunctionTextById. A missing id or empty text
// gives "".
const char* TextById(int id);
const char* CaptionById(int id);
const char* FunctionTextById(int id);

} // namespace k740
