// SHA-1 compression over the processor's SHA extensions (sha1rnds4, sha1nexte,
// sha1msg1, sha1msg2), four steps per instruction. Built for any x86 processor;
// called only where CPUID reports the extensions.
#include <cpuid.h>
#include <immintrin.h>

#include <utility>

#include "Sha1Blocks.h"

#define SHA_EXTENSIONS __attribute__((target("sha,sse4.1")))

namespace {

// Steps 4g to 4g + 3. e[g & 1] carries E into this group; abcd as it was before the
// group goes to e[(g + 1) & 1] for the next one. m[g % 4] holds words 4g to 4g + 3 of
// the schedule; the later words are made three groups ahead.
template <int G>
SHA_EXTENSIONS inline __attribute__((always_inline)) void stepGroup(__m128i& abcd, __m128i (&e)[2],
                                                                     __m128i (&m)[4]) {
  if constexpr (G == 0) {
    e[0] = _mm_add_epi32(e[0], m[0]);
  } else {
    e[G & 1] = _mm_sha1nexte_epu32(e[G & 1], m[G % 4]);
  }
  e[(G + 1) & 1] = abcd;
  if constexpr (G >= 3 && G <= 18) m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
  abcd = _mm_sha1rnds4_epu32(abcd, e[G & 1], G / 5);
  if constexpr (G >= 1 && G <= 16) m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
  if constexpr (G >= 2 && G <= 17) m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
}

template <int... G>
SHA_EXTENSIONS inline __attribute__((always_inline)) void allSteps(__m128i& abcd, __m128i (&e)[2], __m128i (&m)[4],
                                                                    std::integer_sequence<int, G...>) {
  (stepGroup<G>(abcd, e, m), ...);
}

}  // namespace

// The stack is realigned on entry: a 32-bit Windows caller may give 4-byte alignment.
SHA_EXTENSIONS __attribute__((force_align_arg_pointer)) void compressWithShaExtensions(uint32_t state[5],
                                                                                       unsigned char* blocks,
                                                                                       size_t count) {
  const __m128i bigEndianWords = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
  __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  __m128i e0 = _mm_set_epi32(int(state[4]), 0, 0, 0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abcdBefore = abcd;
    const __m128i eBefore = e0;
    __m128i m[4];
    for (int i = 0; i < 4; ++i) {
      m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), bigEndianWords);
    }
    __m128i e[2] = {e0, e0};
    allSteps(abcd, e, m, std::make_integer_sequence<int, 20>());
    e0 = _mm_sha1nexte_epu32(e[0], eBefore);
    abcd = _mm_add_epi32(abcd, abcdBefore);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

bool processorHasShaExtensions() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  const bool ssse3 = (ecx & bit_SSSE3) != 0, sse41 = (ecx & bit_SSE4_1) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return ssse3 && sse41 && (ebx & bit_SHA) != 0;
}
