// The image decoder, compiled into the image fuzz target with the fuzzer's instrumentation, so
// that the decoder itself is fuzzed (the game links the system's uninstrumented library). Its
// definitions take the place of the library's in the target.
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
