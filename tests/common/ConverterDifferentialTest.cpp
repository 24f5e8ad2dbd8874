// The platform converters against the byte-at-a-time reference converter, on random
// inputs biased towards the bytes and units where the replacement rules bite: counting,
// exact and too-small output, strict and lenient, explicit length and terminated input.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ReferenceUtf8.h"
#include "platform/Text.h"

namespace {

// Rounds per test; each loop stops sooner, at the first round that fails.
constexpr int ROUNDS = 20000;
// Elements that stay beyond even the largest room offered, which is 16 more than the exact one.
constexpr size_t GUARD = 8;

template <typename Unit>
std::string describe(const std::vector<Unit>& units) {
  // Two hex digits for a byte, four for a 16-bit unit; the longest piece, four digits, a space and
  // the terminator, fits in text.
  std::string out;
  char text[8];
  for (Unit u : units) {
    std::snprintf(text, sizeof text, sizeof(Unit) == 1 ? "%02X " : "%04X ", unsigned(u));
    out += text;
  }
  return out;
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Calls the platform converter for one direction with the output room given.
int toWide(const std::vector<unsigned char>& in, int length, DWORD flags, WCHAR* out, int room) {
  return os::MultiByteToWideChar(CP_UTF8, flags, reinterpret_cast<const char*>(in.data()),
                                 length, out, room);
}

int toUtf8(const std::vector<WCHAR>& in, int length, DWORD flags, char* out, int room) {
  // The last two arguments must be null for CP_UTF8, or the call fails whatever the input.
  return os::WideCharToMultiByte(CP_UTF8, flags, in.data(), length, out, room, nullptr, nullptr);
}

// Runs every kind of call on one input and compares it with the expected units; ok is
// false when a strict conversion must fail.
template <typename In, typename Out, typename Call>
void checkCalls(const std::vector<In>& input, int length, DWORD flags, bool ok,
                const std::vector<Out>& expected, Call call) {
  // A failed conversion returns 0. The inputs are never empty, so a successful one gives at least
  // 1 and the two cannot be confused.
  const int count = ok ? int(expected.size()) : 0;
  EXPECT_EQ(call(input, length, flags, nullptr, 0), count) << "count";

  const Out guard = Out(0xA5);
  // With no expected size to go by, a failing input gets ample room: a byte gives at most one unit
  // and a unit at most three bytes. The 0 must then come from the strict check and not from lack
  // of room. Room is also never 0, which would turn the call into a count.
  const size_t room = ok ? expected.size() : input.size() * 4;
  std::vector<Out> out(room + GUARD + 16, guard);
  EXPECT_EQ(call(input, length, flags, out.data(), int(room)), count) << "exact room";
  if (ok) {
    EXPECT_EQ(std::vector<Out>(out.begin(), out.begin() + count), expected) << "exact room";
  }
  // ASSERT leaves checkCalls at the first damaged element, so one overrun is not reported again
  // for each element after it.
  for (size_t i = room; i < out.size(); ++i) ASSERT_EQ(out[i], guard) << "written past the room";

  if (!ok) return;
  std::fill(out.begin(), out.end(), guard);
  // With 16 spare elements the converter's block copy, which needs room for 16, stays possible up
  // to the end of the output; with exact room the tail goes one sequence at a time.
  EXPECT_EQ(call(input, length, flags, out.data(), int(room + 16)), count) << "spare room";
  EXPECT_EQ(std::vector<Out>(out.begin(), out.begin() + count), expected) << "spare room";

  // Too small: 0, and nothing written past the room. (A room that ends inside a
  // surrogate pair is left out: Wine then gives the high half alone.)
  size_t small = count > 1 ? 1 + size_t(count) * 7 % size_t(count - 1) : 0;
  // small lies between 1 and count - 1: a count of 10 gives 1 + 70 % 9 = 8. Stepping back one unit
  // keeps a pair whole and may leave 0, which skips the check.
  if (sizeof(Out) == 2 && small > 0 && isHighSurrogate(unsigned(expected[small - 1]))) --small;
  if (small > 0) {
    std::fill(out.begin(), out.end(), guard);
    EXPECT_EQ(call(input, length, flags, out.data(), int(small)), 0) << "room " << small;
    for (size_t i = small; i < out.size(); ++i) ASSERT_EQ(out[i], guard) << "written past the room";
  }
}

// Seeded source of inputs. One generator drives the text and, through pick, the tests' own choices
// of flags and termination, so adding or removing a single draw changes every input after it.
class RandomText {
 public:
  explicit RandomText(uint32_t seed) : random_(seed) {}

  // Appends pieces until the target is reached, so the last piece may overshoot it. A target of 0
  // gives an empty input, which the tests skip.
  std::vector<unsigned char> utf8() {
    // Values at and beside the limits the decoder tests: 0xC2 and 0xF4 are the lowest and highest
    // lead bytes it accepts, and 0x90 and 0xA0 bound the second byte after certain leads.
    static const unsigned char TRICKY[] = {
        0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED,
        0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xF7, 0xF8, 0xFB, 0xFC, 0xFE, 0xFF};
    std::vector<unsigned char> bytes;
    const size_t target = pick(6) == 0 ? pick(400) : pick(48);
    // A third of the inputs are well-formed text with a rare fault.
    const bool mostlyValid = pick(3) == 0;
    while (bytes.size() < target) {
      // Cases 0 to 3 append valid text and 4 to 9 mostly faults. Mostly valid input draws a fault
      // once in 50 pieces, which leaves long valid stretches for the 16-at-a-time paths; other
      // input draws all ten cases evenly.
      switch (mostlyValid ? (pick(50) == 0 ? 4 + pick(6) : pick(4)) : pick(10)) {
        case 0:
        case 1:
          // Runs of up to 40 cover whole 16-byte blocks at shifting offsets. They hold no zero,
          // which would cut terminated input short.
          for (size_t n = 1 + pick(40); n > 0; --n) bytes.push_back(static_cast<unsigned char>(1 + pick(0x7F)));
          break;
        case 2:
        case 3: {
          std::vector<unsigned char> one = encode(scalar());
          bytes.insert(bytes.end(), one.begin(), one.end());
          break;
        }
        case 4: {  // cut short
          std::vector<unsigned char> one = encode(scalar());
          // Drops at least one byte but keeps the lead: a four-byte sequence keeps one to three
          // bytes, a two-byte one just its lead. What follows may be another piece or the end of
          // the input.
          one.resize(one.size() - 1 - (one.size() > 2 ? pick(one.size() - 1) : 0));
          bytes.insert(bytes.end(), one.begin(), one.end());
          break;
        }
        case 5:
        case 6:
        case 7:
          bytes.push_back(TRICKY[pick(sizeof TRICKY)]);
          break;
        case 8:
          bytes.push_back(static_cast<unsigned char>(pick(256)));
          break;
        default:
          // Mostly a stray trailing byte, 0x80 to 0xBF; one time in eight a zero, which ends
          // terminated input early.
          bytes.push_back(pick(8) == 0 ? 0 : static_cast<unsigned char>(0x80 + pick(0x40)));
      }
    }
    return bytes;
  }

  // Same scheme as utf8, in 16-bit units and with nine cases; here the faults are unpaired
  // surrogates.
  std::vector<WCHAR> wide() {
    static const unsigned TRICKY[] = {0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800, 0xDBFF,
                                      0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFE, 0xFFFF};
    std::vector<WCHAR> units;
    const size_t target = pick(6) == 0 ? pick(300) : pick(40);
    const bool mostlyValid = pick(3) == 0;
    while (units.size() < target) {
      switch (mostlyValid ? (pick(50) == 0 ? 4 + pick(5) : pick(4)) : pick(9)) {
        case 0:
        case 1:
          for (size_t n = 1 + pick(40); n > 0; --n) units.push_back(WCHAR(1 + pick(0x7F)));
          break;
        case 2:
        case 3: {
          char32_t cp = scalar();
          if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction: the top bits, 0x3D, give 0xD83D and the
            // low ten, 0x200, give 0xDE00.
            units.push_back(WCHAR(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(WCHAR(0xDC00 + ((cp - 0x10000) & 0x3FF)));
          } else {
            units.push_back(WCHAR(cp));
          }
          break;
        }
        case 4:
          // Any surrogate of either half; next to a matching neighbour it can still form a valid
          // pair.
          units.push_back(WCHAR(0xD800 + pick(0x800)));
          break;
        case 5:
        case 6:
          units.push_back(WCHAR(TRICKY[pick(sizeof TRICKY / sizeof TRICKY[0])]));
          break;
        case 7:
          units.push_back(WCHAR(pick(0x10000)));
          break;
        default:
          // 0x80 to 0x7FF, the units that take two bytes in UTF-8, or now and then a zero.
          units.push_back(WCHAR(pick(8) == 0 ? 0 : 0x80 + pick(0x780)));
      }
    }
    return units;
  }

  // Uniform from 0 to bound - 1. The bound must be at least 1, since 0 would wrap round to the
  // largest size_t.
  size_t pick(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(random_); }

 private:
  char32_t scalar() {
    // Picks the range first, so two-byte characters come up as often as the far more numerous
    // four-byte ones. ASCII and surrogates are left out.
    static const char32_t RANGES[][2] = {{0x80, 0x7FF}, {0x800, 0xD7FF}, {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
    const auto& range = RANGES[pick(4)];
    return char32_t(range[0] + pick(range[1] - range[0] + 1));
  }

  static std::vector<unsigned char> encode(char32_t cp) {
    // Needs cp of 0x80 or more, which scalar guarantees; a lower one would come out overlong.
    // U+00E9 gives C3 A9.
    if (cp < 0x800) return {static_cast<unsigned char>(0xC0 | (cp >> 6)), static_cast<unsigned char>(0x80 | (cp & 0x3F))};
    if (cp < 0x10000) {
      return {static_cast<unsigned char>(0xE0 | (cp >> 12)), static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)),
              static_cast<unsigned char>(0x80 | (cp & 0x3F))};
    }
    return {static_cast<unsigned char>(0xF0 | (cp >> 18)), static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<unsigned char>(0x80 | (cp & 0x3F))};
  }

  std::mt19937 random_;
};

// Terminated input is read up to and with its first zero; explicit lengths read zeros
// like any other unit.
template <typename Unit>
size_t terminatedLength(std::vector<Unit>& input) {
  // The added zero guarantees that the search ends, though an earlier one may win: 41 00 42
  // becomes 41 00 42 00 and gives 2, leaving the rest unread.
  input.push_back(0);
  size_t n = 0;
  while (input[n] != 0) ++n;
  return n + 1;
}

TEST(ConverterDifferential, Utf8ToWideMatchesTheReference) {
  RandomText random(20261222);
  for (int round = 0; round < ROUNDS && !testing::Test::HasFailure(); ++round) {
    std::vector<unsigned char> input = random.utf8();
    // The converters return 0 for a length of 0, which would look like a failure.
    if (input.empty()) continue;
    const bool terminated = random.pick(4) == 0;
    const size_t length = terminated ? terminatedLength(input) : input.size();
    const DWORD flags = random.pick(3) == 0 ? MB_ERR_INVALID_CHARS : 0;
    std::vector<uint16_t> expected16;
    // The length includes the terminator, so the expected units end with its zero, as the
    // converter's do when given -1. After a strict failure expected16 holds a partial result that
    // checkCalls ignores.
    const bool ok = reference::utf8ToUtf16(input.data(), length, flags != 0, expected16);
    SCOPED_TRACE("round " + std::to_string(round) + (flags ? " strict" : "") +
                 (terminated ? " terminated" : "") + ": " + describe(input));
    checkCalls(input, terminated ? -1 : int(length), flags, ok,
               std::vector<WCHAR>(expected16.begin(), expected16.end()), toWide);
  }
}

TEST(ConverterDifferential, WideToUtf8MatchesTheReference) {
  RandomText random(1225);
  for (int round = 0; round < ROUNDS && !testing::Test::HasFailure(); ++round) {
    std::vector<WCHAR> input = random.wide();
    if (input.empty()) continue;
    const bool terminated = random.pick(4) == 0;
    const size_t length = terminated ? terminatedLength(input) : input.size();
    const DWORD flags = random.pick(3) == 0 ? WC_ERR_INVALID_CHARS : 0;
    // Copied after terminatedLength has added its zero, so the reference sees the same units as
    // the converter.
    std::vector<uint16_t> units(input.begin(), input.end());
    std::vector<unsigned char> expected8;
    const bool ok = reference::utf16ToUtf8(units.data(), length, flags != 0, expected8);
    SCOPED_TRACE("round " + std::to_string(round) + (flags ? " strict" : "") +
                 (terminated ? " terminated" : "") + ": " + describe(input));
    // A length of -1 makes the converter find the terminator itself, and its result must match the
    // reference, which was told the length.
    checkCalls(input, terminated ? -1 : int(length), flags, ok,
               std::vector<char>(expected8.begin(), expected8.end()), toUtf8);
  }
}

}  // namespace
