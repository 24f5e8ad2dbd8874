/*
 * Turns the process's arguments into one wide line and splits such a line again. The arguments are
 * read from /proc, converted to UTF-16, quoted where needed and joined with blanks. The splitter
 * takes the program name by its own simpler rule, then the other arguments by the backslash and
 * quote rules. Quoting and splitting mirror each other, so a change to one needs the matching
 * change to the other.
 */
#include "platform/CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace {

using WideText = std::basic_string<WCHAR>;

WideText toWide(const std::string& text) {
  // The Windows converter treats a length of zero as an error, so an empty argument does not go
  // through it.
  if (text.empty()) return WideText();
  const int count = os::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  WideText wide(size_t(count), 0);
  os::MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), count);
  return wide;
}

std::vector<std::string> processArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  // A zero byte ends each argument, so two in a row keep an empty one: "a", zero, zero, "b", zero
  // gives "a", "" and "b".
  for (size_t start = 0; start < all.size();) {
    const size_t end = all.find('\0', start);
    arguments.push_back(all.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

bool isBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// The quoting that the splitting below undoes: backslashes count only before a quote.
void appendQuoted(WideText& line, const WideText& argument) {
  // An empty argument must be quoted too, or it would vanish between the blanks.
  if (!argument.empty() && argument.find_first_of(u" \t\"") == WideText::npos) {
    line += argument;
    return;
  }
  line += u'"';
  size_t backslashes = 0;
  for (WCHAR c : argument) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // The backslashes before a quote are doubled and one more escapes the quote: one backslash and
    // a quote become three backslashes and a quote.
    if (c == u'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, u'\\');
    backslashes = 0;
    line += c;
  }
  // Trailing backslashes stand before the closing quote, so they are doubled to keep that quote
  // from being read as a literal one.
  line.append(backslashes * 2, u'\\');
  line += u'"';
}

// The program name ends at the next quote when it starts with one, else at a blank.
const WCHAR* splitProgramName(const WCHAR* p, WideText& name) {
  if (*p == u'"') {
    for (++p; *p != 0 && *p != u'"'; ++p) name += *p;
    if (*p == u'"') ++p;
  } else {
    for (; *p != 0 && !isBlank(*p); ++p) name += *p;
  }
  return p;
}

// 2n backslashes and a quote give n backslashes and toggle quoting; 2n+1 give n and
// a literal quote; inside quotes a doubled quote is a literal quote.
const WCHAR* splitArgument(const WCHAR* p, WideText& argument) {
  bool quoted = false;
  while (*p != 0 && (quoted || !isBlank(*p))) {
    size_t backslashes = 0;
    while (*p == u'\\') ++backslashes, ++p;
    if (*p != u'"') {
      argument.append(backslashes, u'\\');
      // After backslashes the next character may be an unquoted blank, which must end the argument
      // rather than join it.
      if (*p != 0 && (quoted || !isBlank(*p))) argument += *p++;
      continue;
    }
    argument.append(backslashes / 2, u'\\');
    if (backslashes % 2 == 1) {
      argument += u'"';
    } else if (quoted && p[1] == u'"') {
      argument += u'"';
      ++p;
    } else {
      quoted = !quoted;
    }
    ++p;
  }
  return p;
}

}  // namespace

namespace os {

const WCHAR* GetCommandLineW() {
  // The static is initialised once, even with several threads calling, so the returned pointer
  // stays the same.
  static const WideText line = [] {
    WideText built;
    const std::vector<std::string> arguments = processArguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
      if (i > 0) built += u' ';
      appendQuoted(built, toWide(arguments[i]));
    }
    return built;
  }();
  return line.c_str();
}

WCHAR** CommandLineToArgvW(const WCHAR* commandLine, int* count) {
  if (count == nullptr || commandLine == nullptr) return nullptr;
  // The program name has its slot from the start, so the count is at least 1.
  std::vector<WideText> arguments(1);
  const WCHAR* p = splitProgramName(commandLine, arguments[0]);
  for (;;) {
    while (isBlank(*p)) ++p;
    if (*p == 0) break;
    arguments.emplace_back();
    p = splitArgument(p, arguments.back());
  }
  size_t units = 0;
  for (const WideText& argument : arguments) units += argument.size() + 1;
  // The pointer table with its closing null comes first and the texts follow, so one free releases
  // both. With 8-byte pointers, "a" and "bc" take 24 bytes of table and 10 of text.
  const size_t table = (arguments.size() + 1) * sizeof(WCHAR*);
  auto* block = static_cast<char*>(std::malloc(table + units * sizeof(WCHAR)));
  if (block == nullptr) return nullptr;
  auto** argv = reinterpret_cast<WCHAR**>(block);
  auto* text = reinterpret_cast<WCHAR*>(block + table);
  for (size_t i = 0; i < arguments.size(); ++i) {
    argv[i] = text;
    std::memcpy(text, arguments[i].c_str(), (arguments[i].size() + 1) * sizeof(WCHAR));
    text += arguments[i].size() + 1;
  }
  argv[arguments.size()] = nullptr;
  *count = int(arguments.size());
  return argv;
}

HLOCAL LocalFree(HLOCAL block) {
  std::free(block);
  return nullptr;
}

}  // namespace os
