// Throughput of os::MultiByteToWideChar / os::WideCharToMultiByte (CP_UTF8) against
// glibc's iconv on 100 MB of ASCII and 100 MB of mixed text, both directions. Runs
// alternate between the two converters; the median of each is printed. Figures are in
// MB (10^6 bytes) of UTF-8 text per second, for both directions.
#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace {

constexpr size_t TEXT_BYTES = 100'000'000;

// Encodes one code point as one to four bytes, taking six bits at a time from the low end. U+3001
// goes through the three-byte branch and gives E3 80 81. Surrogates are not filtered out, so
// callers must pass ranges without them.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// Words of letters, spaces, punctuation and line breaks.
std::string asciiText() {
  // The fixed seed makes each run build the same text, so figures from separate runs stay
  // comparable.
  std::mt19937 random(1);
  std::string out;
  out.reserve(TEXT_BYTES + 64);
  while (out.size() < TEXT_BYTES) {
    for (int n = 2 + int(random() % 9); n > 0; --n) out += char('a' + random() % 26);
    out += random() % 12 == 0 ? ".\n" : " ";
  }
  // The last word may overshoot by up to 11 bytes (ten letters and two closing characters), which
  // the 64 reserved bytes absorb. Every character is one byte, so the cut can't split one.
  out.resize(TEXT_BYTES);
  return out;
}

// Runs of words in one script at a time: ASCII, accented Latin, Cyrillic, CJK and emoji,
// as a multilingual document has them.
std::string mixedText() {
  std::mt19937 random(2);
  std::string out;
  out.reserve(TEXT_BYTES + 64);
  // Both ends are included, hence the + 1.
  auto pick = [&random](char32_t low, char32_t high) { return char32_t(low + random() % (high - low + 1)); };
  while (out.size() < TEXT_BYTES) {
    // Drawn once per run of words: three in ten are ASCII, two accented Latin, one Cyrillic, three
    // CJK and one emoji, so all four UTF-8 lengths occur.
    const unsigned script = random() % 10;
    for (int word = 1 + int(random() % 6); word > 0; --word) {
      for (int n = 2 + int(random() % 7); n > 0; --n) {
        switch (script) {
          case 0: case 1: case 2: appendUtf8(out, pick('a', 'z')); break;
          case 3: case 4: appendUtf8(out, random() % 3 ? pick('a', 'z') : pick(0xE0, 0xFF)); break;
          case 5: appendUtf8(out, pick(0x430, 0x44F)); break;
          case 6: case 7: case 8: appendUtf8(out, pick(0x4E00, 0x9FFF)); break;
          default: appendUtf8(out, pick(0x1F300, 0x1F64F)); break;
        }
      }
      // CJK words end in the ideographic comma U+3001 (three bytes), the others in a plain space.
      appendUtf8(out, script >= 6 && script <= 8 ? 0x3001 : ' ');
    }
  }
  // Cut at a character boundary.
  size_t end = TEXT_BYTES;
  while ((static_cast<unsigned char>(out[end]) & 0xC0) == 0x80) --end;
  // out[end] is the first byte dropped. While it is a continuation byte the cut would split a
  // character, so end moves back to that character's lead byte and the result may be up to three
  // bytes short of TEXT_BYTES.
  out.resize(end);
  return out;
}

// Sizes are in bytes on both sides, also for UTF-16, and run returns the bytes written, so one
// comparison serves both directions.
struct Converter {
  const char* name;
  std::function<size_t(const void* in, size_t inBytes, void* out, size_t outBytes)> run;
};

size_t viaIconv(iconv_t cd, const void* in, size_t inBytes, void* out, size_t outBytes) {
  // The descriptor is reused for many runs; this call puts it back in its initial state.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char* from = static_cast<char*>(const_cast<void*>(in));
  char* to = static_cast<char*>(out);
  size_t outLeft = outBytes;
  // iconv moves the pointers and lowers the counts as it goes. It returns -1 for invalid or
  // cut-off input and for too little room, and each of these ends the benchmark.
  if (iconv(cd, &from, &inBytes, &to, &outLeft) == size_t(-1)) {
    std::perror("iconv");
    std::exit(1);
  }
  return outBytes - outLeft;
}

// steady_clock never goes backwards, so setting the system clock during a run can't distort the
// time.
double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's list in order. Needs at least one value; an even
// count gives the upper of the two middle ones.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Alternates the two converters; checks that both give the expected bytes.
void compare(const char* label, size_t utf8Bytes, const void* in, size_t inBytes,
             const std::string& expected, const Converter& ours, const Converter& peer, int runs) {
  // The spare 64 bytes let a converter that writes slightly too much finish, so that the size
  // check reports it.
  std::vector<char> out(expected.size() + 64);
  std::vector<double> oursTimes, peerTimes;
  for (int r = 0; r < runs; ++r) {
    for (const Converter* c : {&ours, &peer}) {
      // Clears the previous converter's output, which would otherwise pass the comparison for one
      // that wrote nothing but returned the right size. This and the check stay outside the timed
      // call.
      std::memset(out.data(), 0, out.size());
      size_t written = 0;
      const double t = seconds([&] { written = c->run(in, inBytes, out.data(), out.size()); });
      if (written != expected.size() || std::memcmp(out.data(), expected.data(), written) != 0) {
        std::fprintf(stderr, "%s: %s gave a different result\n", label, c->name);
        std::exit(1);
      }
      (c == &ours ? oursTimes : peerTimes).push_back(t);
    }
  }
  // The UTF-8 size is used for both directions, so their rates compare directly: 100,000,000 bytes
  // in 0.05 s is 2000 MB/s.
  const double oursRate = utf8Bytes / 1e6 / median(oursTimes);
  const double peerRate = utf8Bytes / 1e6 / median(peerTimes);
  // A ratio above 1 means ours was faster than iconv.
  std::printf("| %-30s | %9.0f | %9.0f | %5.2f |\n", label, oursRate, peerRate, oursRate / peerRate);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  // iconv_open takes the target first. Naming the byte order keeps iconv from writing a byte order
  // mark, which would make its output differ from ours.
  iconv_t toWide = iconv_open("UTF-16LE", "UTF-8");
  iconv_t toUtf8 = iconv_open("UTF-8", "UTF-16LE");
  if (toWide == iconv_t(-1) || toUtf8 == iconv_t(-1)) {
    std::perror("iconv_open");
    return 1;
  }

  // The os call counts UTF-16 units while Converter counts bytes, hence room / 2 going in and * 2
  // coming out.
  const Converter oursToWide{"ours", [](const void* in, size_t n, void* out, size_t room) {
    return size_t(os::MultiByteToWideChar(CP_UTF8, 0, static_cast<const char*>(in), int(n),
                                          static_cast<WCHAR*>(out), int(room / 2))) * 2;
  }};
  // Measures the usual two-call pattern: the first call, without a buffer, only counts, and the
  // second converts into exactly that many units. The timed run therefore includes both passes
  // over the text.
  const Converter oursCountedToWide{"ours", [](const void* in, size_t n, void* out, size_t) {
    const char* text = static_cast<const char*>(in);
    const int count = os::MultiByteToWideChar(CP_UTF8, 0, text, int(n), nullptr, 0);
    return size_t(os::MultiByteToWideChar(CP_UTF8, 0, text, int(n), static_cast<WCHAR*>(out), count)) * 2;
  }};
  const Converter oursToUtf8{"ours", [](const void* in, size_t n, void* out, size_t room) {
    return size_t(os::WideCharToMultiByte(CP_UTF8, 0, static_cast<const WCHAR*>(in), int(n / 2),
                                          static_cast<char*>(out), int(room), nullptr, nullptr));
  }};
  // The same two-call pattern for the other direction; n / 2 turns the input bytes into units.
  const Converter oursCountedToUtf8{"ours", [](const void* in, size_t n, void* out, size_t) {
    const WCHAR* text = static_cast<const WCHAR*>(in);
    const int size = os::WideCharToMultiByte(CP_UTF8, 0, text, int(n / 2), nullptr, 0, nullptr, nullptr);
    return size_t(os::WideCharToMultiByte(CP_UTF8, 0, text, int(n / 2), static_cast<char*>(out), size,
                                          nullptr, nullptr));
  }};
  const Converter iconvToWide{"iconv", [toWide](const void* in, size_t n, void* out, size_t room) {
    return viaIconv(toWide, in, n, out, room);
  }};
  const Converter iconvToUtf8{"iconv", [toUtf8](const void* in, size_t n, void* out, size_t room) {
    return viaIconv(toUtf8, in, n, out, room);
  }};

  std::printf("UTF-8 <-> UTF-16, median of %d alternating runs, MB of UTF-8 text per second\n\n", runs);
  std::printf("| %-30s | %9s | %9s | %5s |\n", "conversion", "ours", "iconv", "ratio");
  std::printf("|%s|%s|%s|%s|\n", std::string(32, '-').c_str(), std::string(11, '-').c_str(),
              std::string(11, '-').c_str(), std::string(7, '-').c_str());
  for (int kind = 0; kind < 2; ++kind) {
    const std::string utf8 = kind == 0 ? asciiText() : mixedText();
    const std::string name = kind == 0 ? "ASCII" : "mixed";
    // Two bytes of UTF-16 per byte of UTF-8 is the worst case, reached by ASCII; longer sequences
    // need no more than their own size.
    std::string utf16(utf8.size() * 2 + 64, '\0');
    // iconv's own output is the reference for the UTF-16 direction, so ours has to match it byte
    // for byte.
    utf16.resize(viaIconv(toWide, utf8.data(), utf8.size(), utf16.data(), utf16.size()));
    compare((name + " UTF-8 to UTF-16").c_str(), utf8.size(), utf8.data(), utf8.size(), utf16,
            oursToWide, iconvToWide, runs);
    // The peer is still iconv in a single pass, so this row shows what the counting pass costs.
    compare((name + " UTF-8 to UTF-16, counted").c_str(), utf8.size(), utf8.data(), utf8.size(), utf16,
            oursCountedToWide, iconvToWide, runs);
    // Going back must reproduce the original UTF-8 text exactly.
    compare((name + " UTF-16 to UTF-8").c_str(), utf8.size(), utf16.data(), utf16.size(), utf8,
            oursToUtf8, iconvToUtf8, runs);
    compare((name + " UTF-16 to UTF-8, counted").c_str(), utf8.size(), utf16.data(), utf16.size(), utf8,
            oursCountedToUtf8, iconvToUtf8, runs);
  }
  iconv_close(toWide);
  iconv_close(toUtf8);
  return 0;
}
