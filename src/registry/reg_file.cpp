/*
 * Turns the bytes of a .reg file into a list of key changes in file order, each with the values to
 * set or delete. ParseRegFile decodes the bytes, splits them into lines, takes the format from the
 * header and hands the rest to Parser. There a section line opens a change, the value lines after
 * it are added to that change, and a hex value may use up further lines. Bad input is left out and
 * noted in the skip list, if the caller gave one, and parsing goes on with the next line. The
 * lines are views into the decoded text, which must outlive the parser.
 */
#include "registry/reg_file.h"

#include "platform/number_text.h"
#include "registry/reg_text.h"

namespace kelmshore::detail {
namespace {

// Windows refuses keys nested deeper than this; the limit also keeps the
// tree shallow enough to walk and free recursively.
constexpr std::size_t kMaxKeyDepth = 512;

// Both headers must match exactly, case included; only blanks around them are ignored.
constexpr std::string_view kHeaderVersion4 = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";

// Decides only how the bytes of hex-coded text values are decoded.
enum class Format { Version4, Version5 };

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Folds A to Z alone, so the result does not depend on the locale.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

// One to eight hex digits, nothing else.
bool ParseHexNumber(std::string_view digits, std::uint32_t& value) {
  // Eight digits fill the 32 bits; a ninth would push the first one out.
  if (digits.empty() || digits.size() > 8) return false;
  value = 0;
  for (const char c : digits) {
    const int d = HexDigitValue(c);
    if (d < 0) return false;
    value = (value << 4) | static_cast<std::uint32_t>(d);
  }
  return true;
}

// Lines end at CR LF, LF or a lone CR.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // Empty lines are kept, because an index into this list plus one is the line number reported
    // for a skip.
    lines.push_back(text.substr(start, i - start));
    // Takes CR LF as one break; counted as two, it would shift all later line numbers.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break is a line of its own, but a break at the very end adds no empty
  // line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A line that can carry on a hex value: hex digits, commas and blanks, with
// at most a backslash at its end.
bool IsHexContinuation(std::string_view line) {
  line = TrimRight(TrimLeft(line));
  if (!line.empty() && line.back() == '\\') line.remove_suffix(1);
  // A blank line or a lone backslash carries nothing on.
  if (line.empty()) return false;
  for (const char c : line) {
    if (HexDigitValue(c) < 0 && c != ',' && !IsBlank(c)) return false;
  }
  return true;
}

// A quoted name or text with its escapes \\ and \"; any other backslash
// stands for itself. text starts at the opening quote and is left after the
// closing one.
bool ReadQuoted(std::string_view& text, std::string& out) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      // Steps over both characters of the escape, so an escaped quote does not end the text:
      // "a\"b" yields a"b.
      out.push_back(text[++i]);
    } else {
      out.push_back(c);
    }
  }
  // No closing quote: text has not moved and out holds a partial result, which the callers drop.
  return false;
}

// Reads the lines after the header once. m_next already points past the current line while it is
// handled, so that line's index is m_next - 1.
class Parser {
 public:
  Parser(std::vector<std::string_view> lines, std::size_t firstLine, Format format, std::vector<RegFileSkip>* skipped)
      : m_lines(std::move(lines)), m_next(firstLine), m_format(format), m_skipped(skipped) {}

  std::vector<RegKeyChange> Run() {
    while (m_next < m_lines.size()) {
      const std::string_view line = TrimLeft(m_lines[m_next++]);
      if (line.empty() || line.front() == ';') continue;
      if (line.find('\0') != std::string_view::npos) {
        // No export writes a zero character; such a section names no key.
        if (line.front() == '[') m_inKey = false;
        Skip(m_next - 1, "the line holds a zero character");
        continue;
      }
      if (line.front() == '[') {
        ReadSection(line);
      } else if (line.front() == '"' || line.front() == '@') {
        ReadValue(line);
      } else {
        Skip(m_next - 1, "the line is no section, value or comment");
      }
    }
    // The move hands the list over without a copy and leaves the parser spent, so Run is for one
    // call.
    return std::move(m_changes);
  }

 private:
  // index counts from 0, the reported line number from 1.
  void Skip(std::size_t index, const char* reason) {
    if (m_skipped != nullptr) m_skipped->push_back({index + 1, reason});
  }

  void ReadSection(std::string_view line) {
    // Until a good section follows, values belong to no key.
    m_inKey = false;
    const std::size_t index = m_next - 1;
    line = TrimRight(line);
    if (line.size() < 2 || line.back() != ']') return Skip(index, "the section does not end in ]");
    std::string_view inner = line.substr(1, line.size() - 2);
    RegKeyChange change;
    // A minus after the bracket deletes the key, as in [-HKLM\Software\Name].
    if (!inner.empty() && inner.front() == '-') {
      change.remove = true;
      inner.remove_prefix(1);
    }
    const std::size_t slash = inner.find('\\');
    // Without a backslash, slash is npos and root takes all of inner. [HKLM] therefore names the
    // root itself, with an empty path.
    const std::string_view root = inner.substr(0, slash);
    if (!EqualsNoCase(root, "HKEY_LOCAL_MACHINE") && !EqualsNoCase(root, "HKLM")) {
      return Skip(index, "the section is not under HKEY_LOCAL_MACHINE");
    }
    if (slash != std::string_view::npos && !SplitRegistryKeyPath(inner.substr(slash + 1), change.path)) {
      return Skip(index, "the key path holds an empty name or is deeper than the registry allows");
    }
    if (change.remove && change.path.empty()) return Skip(index, "the root cannot be deleted");
    // A deletion takes no values; without this, the lines after it would be added to the change
    // that deletes the key.
    m_inKey = !change.remove;
    m_changes.push_back(std::move(change));
  }

  void ReadValue(std::string_view line) {
    // Saved now, since ReadData may move m_next over continuation lines; a skip is then reported
    // at the line where the value starts.
    const std::size_t index = m_next - 1;
    RegValueChange change;
    if (line.front() == '@') {
      // @ stands for the key's default value, whose name stays empty.
      line.remove_prefix(1);
    } else if (!ReadQuoted(line, change.name)) {
      return Skip(index, "the value's name is not closed");
    }
    line = TrimLeft(line);
    if (line.empty() || line.front() != '=') return Skip(index, "no = follows the value's name");
    // Read the data even outside a key, so that its continuation lines are
    // not taken for lines of their own.
    if (!ReadData(TrimLeft(line.substr(1)), change.value)) return Skip(index, "the value's data is not valid");
    if (!m_inKey) return Skip(index, "the value belongs to no key (its section was skipped or deletes the key)");
    // m_inKey is true only while the last change is the open section, so back() exists and is the
    // right one.
    m_changes.back().values.push_back(std::move(change));
  }

  bool ReadData(std::string_view data, std::optional<RegValue>& value) {
    if (data.empty()) return false;
    // value stays empty while the result is true: that pair means that the value is to be deleted.
    if (data.front() == '-') return TrimRight(data.substr(1)).empty();
    if (data.front() == '"') {
      std::string text;
      if (!ReadQuoted(data, text) || !TrimRight(data).empty()) return false;
      // Registry strings are stored with their terminating zero, which the quoted form does not
      // show.
      text.push_back('\0');
      value = RegValue{kRegSz, std::move(text)};
      return true;
    }
    if (StartsWithNoCase(data, "dword:")) {
      std::uint32_t number = 0;
      if (!ParseHexNumber(TrimRight(TrimLeft(data.substr(6))), number)) return false;
      std::string bytes(4, '\0');
      // Lowest byte first, as the registry stores a REG_DWORD: dword:00000102 becomes 02 01 00 00.
      for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
      value = RegValue{kRegDword, std::move(bytes)};
      return true;
    }
    if (!StartsWithNoCase(data, "hex")) return false;
    data.remove_prefix(3);
    std::uint32_t type = kRegBinary;
    if (!data.empty() && data.front() == '(') {
      const std::size_t close = data.find(')');
      // The type in parentheses is itself hex, so hex(b) is type 11; empty parentheses are
      // refused.
      if (close == std::string_view::npos || !ParseHexNumber(data.substr(1, close - 1), type)) return false;
      data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != ':') return false;
    std::string bytes;
    if (!ReadHexBytes(data.substr(1), bytes)) return false;
    if (IsRegistryTextType(type)) {
      // Version 5 keeps string data as UTF-16LE, REGEDIT4 in the code page.
      bytes = m_format == Format::Version5 ? Utf16LeToUtf8(bytes) : NarrowToUtf8(bytes);
    }
    value = RegValue{type, std::move(bytes)};
    return true;
  }

  // Comma-separated bytes of one or two hex digits; a backslash after a
  // comma (or before the first byte) carries the list on to the next line.
  bool ReadHexBytes(std::string_view text, std::string& bytes) {
    // At most one of the two flags is set, and neither before the first byte. They enforce that
    // bytes and commas take turns.
    bool afterByte = false;
    bool afterComma = false;
    for (;;) {
      text = TrimLeft(text);
      // An empty list is valid and gives no bytes, but a list may not end in a comma.
      if (text.empty()) return !afterComma;
      const char c = text.front();
      if (c == '\\') {
        if (afterByte || !TrimRight(text.substr(1)).empty()) return false;
        // The next line is tested before it is taken, so after a list that breaks off, a section
        // or value there is still read by Run.
        if (m_next >= m_lines.size() || !IsHexContinuation(m_lines[m_next])) return false;
        text = m_lines[m_next++];
      } else if (c == ',') {
        if (!afterByte) return false;
        afterByte = false;
        afterComma = true;
        text.remove_prefix(1);
      } else {
        const int high = HexDigitValue(c);
        // Two bytes need a comma between them: 0102 is read as 01 and then refused at the next 0.
        if (afterByte || high < 0) return false;
        int byte = high;
        std::size_t used = 1;
        if (text.size() > 1 && HexDigitValue(text[1]) >= 0) {
          // 7f gives 7 * 16 + 15 = 127, while a single 7 stays 7.
          byte = high * 16 + HexDigitValue(text[1]);
          used = 2;
        }
        bytes.push_back(static_cast<char>(byte));
        text.remove_prefix(used);
        afterByte = true;
        afterComma = false;
      }
    }
  }

  std::vector<std::string_view> m_lines;
  std::size_t m_next;  // the line after the one being read
  Format m_format;
  std::vector<RegKeyChange> m_changes;
  bool m_inKey = false;  // values go to the last change
  std::vector<RegFileSkip>* m_skipped;
};

}  // namespace

bool IsRegistryTextType(std::uint32_t type) { return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz; }

// An empty path succeeds with no names and means the root. On failure names still holds the pieces
// found, so use it only after true.
bool SplitRegistryKeyPath(std::string_view path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return true;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('\\', start);
    // At the last name slash is npos; the count is then larger than what is left, and substr stops
    // at the end.
    names.emplace_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (names.size() > 1 && names.back().empty()) names.pop_back();
  for (const std::string& name : names) {
    if (name.empty()) return false;
  }
  return names.size() <= kMaxKeyDepth;
}

std::vector<RegKeyChange> ParseRegFile(std::string_view bytes, std::vector<RegFileSkip>* skipped) {
  const std::string text = DecodeRegFileText(bytes);
  std::vector<std::string_view> lines = SplitLines(text);
  std::size_t first = 0;
  while (first < lines.size() && TrimLeft(lines[first]).empty()) ++first;
  // A file of nothing but blank lines gives no changes and no skip.
  if (first == lines.size()) return {};
  const std::string_view header = TrimRight(TrimLeft(lines[first]));
  Format format;
  if (header == kHeaderVersion4) {
    format = Format::Version4;
  } else if (header == kHeaderVersion5) {
    format = Format::Version5;
  } else {
    if (skipped != nullptr)
      skipped->push_back({first + 1, "the file does not start with REGEDIT4 or " + std::string(kHeaderVersion5)});
    // Without a known header no line is parsed, since the encoding of its text values would be
    // unknown.
    return {};
  }
  return Parser(std::move(lines), first + 1, format, skipped).Run();
}

}  // namespace kelmshore::detail
