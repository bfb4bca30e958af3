/* C interface of libk740txt.so, the program's texts by numeric id. */
#ifndef K740TXT_H
#define K740TXT_H

#ifdef __cplusplus
extern "C" {
#endif

/* The UTF-8 text of id, valid while the library is loaded; NULL when the library has no such
   text. */
__attribute__((visibility("default"))) const char* k740txt_string(unsigned int id);

#ifdef __cplusplus
}
#endif

#endif
