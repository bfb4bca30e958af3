/* Loads the plug-in by file name from a plain C program, binds every export by name and checks
   each function on one defining case. Usage: fnclib_dlopen_check <path of libk740fnc.so> */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define LENGTH 500

typedef void (*function_t)(unsigned char*, const unsigned char*, const unsigned char*,
                           const unsigned char*, const unsigned char*, int32_t, int32_t, int32_t,
                           int32_t);
typedef void (*dialog_t)(void);

static int failures = 0;

/* Binds an export to the function pointer at target. POSIX lets the object pointer dlsym returns
   be used as a function pointer but ISO C has no such conversion, so its bytes are copied. */
static void bind_export(void* library, const char* name, void* target, size_t size) {
    void* symbol = dlsym(library, name);
    if (size == sizeof symbol)
        memcpy(target, &symbol, size);
}

static void check(int ok, const char* what, int slot) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s (slot %d)\n", what, slot);
        ++failures;
    }
}

static int all(const unsigned char* trace, int value) {
    for (int i = 0; i < LENGTH; ++i) {
        if (trace[i] != value)
            return 0;
    }
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <libk740fnc.so>\n", argv[0]);
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }

    function_t functions[15] = {0};
    for (int slot = 1; slot <= 14; ++slot) {
        char name[16];
        snprintf(name, sizeof name, "function%d", slot);
        bind_export(library, name, &functions[slot], sizeof functions[slot]);
        check(functions[slot] != NULL, name, slot);
        snprintf(name, sizeof name, "dlg%d", slot);
        dialog_t dialog = NULL;
        bind_export(library, name, &dialog, sizeof dialog);
        check(dialog != NULL, name, slot);
        if (dialog)
            dialog(); /* does nothing; must not crash */
    }
    if (failures)
        return 1;

    unsigned char a[LENGTH], b[LENGTH], c[LENGTH], d[LENGTH], out[LENGTH];
    memset(a, 10, LENGTH);
    memset(b, 20, LENGTH);
    memset(c, 30, LENGTH);
    memset(d, 40, LENGTH);

    /* Expected constant output of each slot for A = 10, B = 20, C = 30, D = 40, channel 2,
       offset 5; X-Y (-1) is checked by where it puts B. */
    const int expected[15] = {0, 250, 240, 25, 0, 30, -1, 10, 30, 0, 0, 0, 0, 0, 0};
    for (int slot = 1; slot <= 14; ++slot) {
        memset(out, 99, LENGTH);
        functions[slot](out, a, b, c, d, 2, 3, 2, 5);
        if (expected[slot] >= 0) {
            check(all(out, expected[slot]), "constant result", slot);
        } else {
            /* X-Y: B = 20 at index ((256 - 10) * 50) >> 5 = 384, zeros elsewhere. */
            int ok = out[384] == 20;
            for (int i = 0; i < LENGTH; ++i)
                ok = ok && (i == 384 || out[i] == 0);
            check(ok, "X-Y placement", slot);
        }
    }
    memset(out, 99, LENGTH);
    functions[8](out, a, b, c, d, 2, 3, 5, 0);
    check(all(out, 99), "MultiWave with channel 5 leaves the output", 8);

    const char* (*name)(unsigned int) = NULL;
    bind_export(library, "k740fnc_string", &name, sizeof name);
    check(name && name(5907) && strcmp(name(5907), "F(x) = Fast Fourier Transformation") == 0,
          "k740fnc_string", 7);
    const unsigned char* (*face)(unsigned int) = NULL;
    bind_export(library, "k740fnc_face", &face, sizeof face);
    check(face && face(5901) && face(5914) && !face(5915), "k740fnc_face", 0);
    check(dlsym(library, "k740fnc_palette") != NULL, "k740fnc_palette", 0);
    check(dlsym(library, "k740fnc_pointer") != NULL, "k740fnc_pointer", 0);
    const char* (*dialog)(unsigned int) = NULL;
    bind_export(library, "k740fnc_dialog", &dialog, sizeof dialog);
    check(dialog && dialog(3006) && strstr(dialog(3006), "id5008"), "k740fnc_dialog", 0);

    dlclose(library);
    if (failures == 0)
        printf("all exports of %s behave\n", argv[1]);
    return failures ? 1 : 0;
}
