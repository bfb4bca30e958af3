/* C interface of libk740fft.so: the spectrum window of the FFT function, switched on and off by
   the program and fed with the last traces after every record. */
#ifndef K740FFT_H
#define K740FFT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define K740FFT_EXPORT __attribute__((visibility("default")))

/* Opens the spectrum window. */
K740FFT_EXPORT int k740fft_init(void);

/* Computes and shows the spectrum of channels A and B over the memory span between the columns
   v1 and v2. Returns non-zero while the previous spectrum is still being shown, and 0 (showing
   nothing) while the window is not open. ranges and probes point at pairs A, B. */
K740FFT_EXPORT int k740fft_redraw(uint8_t* const* sampleCopy, int timeBase, int v1, int v2,
                                  int zoom, int scrollOffset, const int32_t* ranges,
                                  const uint8_t* traceA, const uint8_t* traceB,
                                  const int32_t* probes, int recordLength);

/* Closes the spectrum window. */
K740FFT_EXPORT int k740fft_deinit(void);

#ifdef __cplusplus
}
#endif

#endif
