/* C interface of libk740res.so: dialog templates, bitmaps, icons and pointers by numeric id, as
   paths into the Qt resource system that the library brings along. */
#ifndef K740RES_H
#define K740RES_H

#ifdef __cplusplus
extern "C" {
#endif

enum K740ResKind {
    K740RES_DIALOG = 0,  /* Qt Designer form; control ids are object names "id<number>" */
    K740RES_BITMAP = 1,  /* PNG */
    K740RES_ICON = 2,    /* PNG */
    K740RES_POINTER = 3, /* PNG; the hot spot is the centre of the picture */
};

/* The resource path of id, valid while the library is loaded; NULL when there is none. */
__attribute__((visibility("default"))) const char* k740res_path(int kind, unsigned int id);

#ifdef __cplusplus
}
#endif

#endif
