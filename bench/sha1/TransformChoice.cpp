// Takes the place of the processor-based choice in the benchmark's copy of the library.
#include "Sha1Blocks.h"

Sha1BlockCompressor chosenBlockCompressor() { return compressWithTransform; }
