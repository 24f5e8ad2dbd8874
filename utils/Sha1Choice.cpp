/*
 * Picks the SHA-1 block compressor at run time.
 */
#include "Sha1Blocks.h"

Sha1BlockCompressor chosenBlockCompressor() {
  // The first call probes CPUID, thread-safely; later calls reuse the result.
  static const Sha1BlockCompressor chosen =
      processorHasShaExtensions() ? compressWithShaExtensions : compressWithTransform;
  return chosen;
}
