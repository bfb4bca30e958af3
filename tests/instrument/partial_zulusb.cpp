// A USB driver library with only some of the exports, for the test that missing ones are never
// called: it counts what it is asked.
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) int partial_writes = 0;
__attribute__((visibility("default"))) int USBInitDevice() {
    return 0;
}
__attribute__((visibility("default"))) void USBWriteData(uint8_t) {
    ++partial_writes;
}
}
