/*
 * Turns the bytes of an XML file, or text that is UTF-8 already, into a ParseOutcome by settling
 * the encoding first and handing UTF-8 to ParseMarkup. ReadWholeFile fills a FileBytes;
 * ParseDocument then tries UTF-16, UTF-8 parsed in place and last the declared charset, in that
 * order. The helpers narrow a string_view as they pass a mark, so each attempt depends on where
 * the view starts. Failures raised here carry no position; PositionIn works one out from an offset
 * in the parsed text.
 */
#include "xml/parser.h"

#include "platform/charset.h"
#include "platform/native_file.h"
#include "xml/declaration.h"
#include "xml/markup_parser.h"
#include "xml/xml_text.h"

#include <cstring>

namespace kelmshore::detail {
namespace {

ParseOutcome Failure(std::string reason) {
  ParseOutcome outcome;
  outcome.errorCode = kParseFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

// The encoding a leading declaration names; empty when there is none.
// "<?xml-stylesheet" and the like are instructions, not the declaration.
std::string DeclaredEncodingOf(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || bytes.find_first_of(" \t\r\n", 5) != 5) return {};
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  // Cutting at "?>" keeps the searches below from finding "encoding" in the document's content.
  const std::string_view declaration = bytes.substr(0, end);
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = declaration.find_first_of("\"'", at);
  if (i == std::string_view::npos) return {};
  // The value ends at the kind of quote that opened it, so encoding='UTF-8' gives UTF-8.
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(declaration.substr(i + 1, close - i - 1));
}

// The UTF-16 a file starts with, by its mark or by its first '<'; null
// for any other file. A mark is skipped.
const char* Utf16CharsetOf(std::string_view& bytes) {
  if (bytes.size() < 2) return nullptr;
  const auto a = static_cast<unsigned char>(bytes[0]);
  const auto b = static_cast<unsigned char>(bytes[1]);
  const bool marked = (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF);
  if (marked) bytes.remove_prefix(2);
  // Both bytes were read before the mark was removed, so these tests still see it. Unmarked, 3C 00
  // is little-endian: the low byte of '<' comes first.
  if ((a == 0xFF && b == 0xFE) || (a == '<' && b == 0)) return "UTF-16LE";
  if ((a == 0xFE && b == 0xFF) || (a == 0 && b == '<')) return "UTF-16BE";
  return nullptr;
}

// Whether a declared encoding may name the UTF-16 that the bytes are in
// (charset "UTF-16LE" or "UTF-16BE"): a form of UTF-16 or UCS-2, of that
// byte order when it names one.
bool NamesUtf16(std::string_view declared, std::string_view charset) {
  std::string name;
  for (const char c : declared) {
    // Case and separators drop out: "utf-16le" becomes "UTF16LE", which leaves "LE" after the form
    // UTF16.
    if (c != '-' && c != '_') name.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  const std::string_view order = charset.substr(charset.size() - 2);
  for (const std::string_view form : {"UTF16", "UCS2", "ISO10646UCS2", "UNICODE"}) {
    if (name.compare(0, form.size(), form) != 0) continue;
    const std::string_view rest = std::string_view(name).substr(form.size());
    if (rest.empty() || rest == order) return true;
  }
  return false;
}

// A UTF-8 mark is stepped over, not erased: the bytes stay where they were read.
bool StepOverUtf8Mark(std::string_view& bytes) {
  const bool marked = bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0;
  if (marked) bytes.remove_prefix(3);
  return marked;
}

}  // namespace

bool Utf8AsRead(const FileBytes& file, std::string_view& text, std::string& encoding) {
  std::string_view bytes(file.Data(), file.Size());
  if (Utf16CharsetOf(bytes) != nullptr) return false;
  StepOverUtf8Mark(bytes);
  // Set even when the answer is then false, as ParseDocument goes on to decode by this name; text
  // is set only on success.
  encoding = DeclaredEncodingOf(bytes);
  if (!IsUtf8Name(encoding)) return false;
  text = bytes;
  return true;
}

ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace) {
  return ParseMarkup(text, preserveWhiteSpace, nullptr);
}

ParseOutcome ParseDocument(FileBytes& file, bool preserveWhiteSpace) {
  std::string_view bytes(file.Data(), file.Size());
  std::string utf8;
  if (const char* utf16 = Utf16CharsetOf(bytes)) {
    if (DecodeToUtf8(utf16, bytes, utf8) != 0) return Failure("the encoding is not supported");
    // Looked up after decoding, because the search compares single bytes and UTF-16 puts a zero
    // byte beside each ASCII character.
    const std::string declared = DeclaredEncodingOf(utf8);
    if (!declared.empty() && !NamesUtf16(declared, utf16)) {
      return Failure("the declared encoding contradicts the document's UTF-16");
    }
    return ParseMarkup(utf8, preserveWhiteSpace, nullptr);
  }
  std::string encoding;
  const bool utf8Mark = StepOverUtf8Mark(bytes);
  // Utf8AsRead starts again from the file and passes the mark itself, so the step above does not
  // skip it twice.
  if (Utf8AsRead(file, bytes, encoding)) return ParseMarkup(bytes, preserveWhiteSpace, &encoding);
  // UTF-16 is ruled out by now, so only a declared name that is not UTF-8 leads here. Tested
  // before decoding, or marked bytes would be decoded by that name.
  if (utf8Mark) return Failure("the declared encoding contradicts the UTF-8 byte order mark");
  if (!IsEncodingName(encoding) || DecodeToUtf8(encoding, bytes, utf8) != 0) {
    return Failure("the encoding is not supported");
  }
  return ParseMarkup(utf8, preserveWhiteSpace, &encoding);
}

ParsePosition PositionIn(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  const std::size_t lineStart = offset == 0 ? 0 : text.rfind('\n', offset - 1) + 1;  // npos + 1 is 0
  std::size_t lineEnd = text.find_first_of("\r\n", lineStart);
  if (lineEnd == std::string_view::npos) lineEnd = text.size();
  ParsePosition position;
  position.line = 1;
  for (std::size_t i = 0; i < lineStart; ++i) position.line += text[i] == '\n' ? 1 : 0;
  position.linepos = 1;
  for (std::size_t i = lineStart; i < offset; ++i) {
    // Continuation bytes (10xxxxxx) are not counted, so a two-byte character moves the column by
    // one.
    position.linepos += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  }
  position.filepos = static_cast<long>(offset);
  std::size_t length = lineEnd - lineStart;
  // With a character in bytes 1023 and 1024 of the line, the cut at 1024 would split it; length
  // drops to 1023 and the character is left out whole.
  if (length > kMaxSourceText) {
    length = kMaxSourceText;
    // Cut at a character's start.
    while (length > 0 && (static_cast<unsigned char>(text[lineStart + length]) & 0xC0) == 0x80) --length;
  }
  position.srcText = std::string(text.substr(lineStart, length));
  return position;
}

int ReadWholeFile(const std::string& path, FileBytes& bytes) {
  NativeHandle raw = kNoHandle;
  FileOpenRequest request;
  request.share = FileShare::ReadWrite;
  if (const int rc = OpenNativeFile(path.c_str(), request, raw); rc != 0) return rc;
  // Owns the handle from here on, so the early returns below need no close of their own.
  UniqueNativeHandle handle(raw);
  std::uint64_t length = 0;
  if (const int rc = GetNativeFileLength(handle.Get(), length); rc != 0) return rc;
  bytes.Allocate(static_cast<std::size_t>(length));
  std::size_t filled = 0;
  while (filled < bytes.Size()) {
    std::size_t done = 0;
    if (const int rc = ReadNativeFile(handle.Get(), bytes.Data() + filled, bytes.Size() - filled, done); rc != 0) {
      return rc;
    }
    // The file ended before the length asked for, as when it shrank meanwhile; without this the
    // loop would not end.
    if (done == 0) break;
    filled += done;
  }
  // Keeps the unfilled, uncleared tail out of Size().
  bytes.Shorten(filled);
  return 0;
}

}  // namespace kelmshore::detail
