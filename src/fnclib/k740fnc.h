/* C interface of the function plug-in libk740fnc.so: fourteen trace functions over 500-sample
   traces and the resources that go with them (names, switch faces, drag pointer, dialogs). */
#ifndef K740FNC_H
#define K740FNC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define K740FNC_EXPORT __attribute__((visibility("default")))

#define K740FNC_TRACE_LENGTH 500
#define K740FNC_SLOT_COUNT 14
#define K740FNC_FIRST_ID 5901 /* string, face and pointer id of slot 1; slot n is 5900 + n */
#define K740FNC_SET_TO_DIALOG 3006
#define K740FNC_FFT_PREVIEW_DIALOG 3016

/* A trace function. output receives 500 samples; a, b, c, d are the 500-sample traces of
   channels A..D; reserved1 and reserved2 are not read; channel is the display channel (0 = A ..
   3 = D) that shows the result; offset is added in the arithmetic functions. A null output, or a
   null trace the function would read, leaves the output as it was. The library keeps no state. */
typedef void (*k740fnc_function)(unsigned char* output, const unsigned char* a,
                                 const unsigned char* b, const unsigned char* c,
                                 const unsigned char* d, int32_t reserved1, int32_t reserved2,
                                 int32_t channel, int32_t offset);

#define K740FNC_DECLARE(n)                                                                         \
    K740FNC_EXPORT void function##n(unsigned char* output, const unsigned char* a,                 \
                                    const unsigned char* b, const unsigned char* c,                \
                                    const unsigned char* d, int32_t reserved1, int32_t reserved2,  \
                                    int32_t channel, int32_t offset);                              \
    K740FNC_EXPORT void dlg##n(void);

K740FNC_DECLARE(1)
K740FNC_DECLARE(2)
K740FNC_DECLARE(3)
K740FNC_DECLARE(4)
K740FNC_DECLARE(5)
K740FNC_DECLARE(6)
K740FNC_DECLARE(7)
K740FNC_DECLARE(8)
K740FNC_DECLARE(9)
K740FNC_DECLARE(10)
K740FNC_DECLARE(11)
K740FNC_DECLARE(12)
K740FNC_DECLARE(13)
K740FNC_DECLARE(14)
#undef K740FNC_DECLARE

/* Name of slot id - 5900 (ids 5901..5914), UTF-8; NULL for any other id. */
K740FNC_EXPORT const char* k740fnc_string(unsigned int id);

/* Switch face of slot id - 5900: 32 x 16 pixels, 4 bits per pixel as indexes into
   k740fnc_palette, rows top to bottom, 16 bytes a row, the left pixel of each pair in the high
   nibble (256 bytes). NULL for any other id. */
#define K740FNC_FACE_WIDTH 32
#define K740FNC_FACE_HEIGHT 16
#define K740FNC_FACE_STRIDE 16
#define K740FNC_FACE_BYTES 256
K740FNC_EXPORT const unsigned char* k740fnc_face(unsigned int id);

/* The sixteen face colours as 0xRRGGBB. */
K740FNC_EXPORT const unsigned int* k740fnc_palette(void);

/* Pointer 5901, shown while a function switch is dragged: 32 x 32 pixels in two planes of one
   bit per pixel, 4 bytes a row, the leftmost pixel in the most significant bit (128 bytes each).
   image: 1 = black, 0 = white; mask: 1 = drawn, 0 = transparent. Returns 1 and fills the
   non-null out-parameters, or 0 for any other id. */
#define K740FNC_POINTER_SIZE 32
#define K740FNC_POINTER_BYTES 128
K740FNC_EXPORT int k740fnc_pointer(unsigned int id, const unsigned char** image,
                                   const unsigned char** mask, int* hotX, int* hotY);

/* Dialog template 3006 ("Set to") or 3016 ("FFT preview") as a Qt Designer form (UTF-8 XML);
   each control's object name is "id" followed by its numeric id. NULL for any other id. */
K740FNC_EXPORT const char* k740fnc_dialog(unsigned int id);

#ifdef __cplusplus
}
#endif

#endif
