#include "xml/declaration.h"

#include "platform/charset.h"
#include "xml/xml_text.h"

namespace kelmshore::detail {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipSpace(std::string_view data, std::size_t i) {
  while (i < data.size() && IsXmlSpace(data[i])) ++i;
  return i;
}

// "name = 'value'" from i on; false at anything else.
bool ReadPseudoAttribute(std::string_view data, std::size_t& i, std::string_view& name, std::string_view& value) {
  const std::size_t start = i;
  while (i < data.size() && data[i] != '=' && !IsXmlSpace(data[i])) ++i;
  name = data.substr(start, i - start);
  i = SkipSpace(data, i);
  if (i >= data.size() || data[i] != '=') return false;
  i = SkipSpace(data, i + 1);
  if (i >= data.size() || (data[i] != '"' && data[i] != '\'')) return false;
  const std::size_t close = data.find(data[i], i + 1);
  if (close == std::string_view::npos) return false;
  value = data.substr(i + 1, close - i - 1);
  i = close + 1;
  return true;
}

bool IsVersionNumber(std::string_view value) {
  if (value.size() < 3 || value.substr(0, 2) != "1.") return false;
  for (const char c : value.substr(2)) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// The text a node writes as it is, where no reference can stand in for a
// character. Of the "xml" instructions only the declaration is written, and
// it is ASCII once it splits.
void AppendMarkup(const NodeCore* node, std::string& markup) {
  switch (node->type) {
    case NODE_ELEMENT:
      markup.append(NameOf(node)).push_back('\n');
      for (const NodeCore* a = FirstAttribute(node); a != nullptr; a = a->next)
        markup.append(NameOf(a)).push_back('\n');
      break;
    case NODE_COMMENT:
    case NODE_CDATA_SECTION: markup.append(ValueOf(node)).push_back('\n'); break;
    case NODE_PROCESSING_INSTRUCTION:
      if (NameOf(node) != "xml") markup.append(NameOf(node)).append(" ").append(ValueOf(node)).push_back('\n');
      break;
    default: break;
  }
}

}  // namespace

bool IsEncodingName(std::string_view name) {
  if (name.empty() || !IsLetter(name[0])) return false;
  for (const char c : name) {
    if (!IsLetter(c) && !IsDigit(c) && c != '.' && c != '_' && c != '-') return false;
  }
  return true;
}

bool SplitDeclaration(std::string_view data, DeclarationParts& parts) {
  parts = DeclarationParts();
  constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
  std::size_t allowed = 0;  // the first of kNames that may still come
  std::size_t i = 0;
  while (true) {
    const std::size_t before = i;
    i = SkipSpace(data, i);
    if (i == data.size()) return true;
    if (i == before && i != 0) return false;  // white space between pseudo-attributes
    std::string_view name;
    std::string_view value;
    if (!ReadPseudoAttribute(data, i, name, value)) return false;
    while (allowed < 3 && kNames[allowed] != name) ++allowed;
    if (allowed == 3) return false;
    switch (allowed++) {
      case 0:
        if (!IsVersionNumber(value)) return false;
        parts.version = value;
        break;
      case 1:
        if (!IsEncodingName(value)) return false;
        parts.encoding = value;
        break;
      default:
        if (value != "yes" && value != "no") return false;
        parts.standalone = value;
        break;
    }
  }
}

bool MarkupFitsEncoding(const NodeCore* document, const std::string& encoding) {
  // What the serializer writes around names and values, whatever the document.
  std::string markup =
      "<?xml version=\"1.0\" encoding='_.-'?><!-- --><![CDATA[]]></a>&amp;&lt;&gt;&quot;&#0123456789;\t\r\n";
  // Depth first without recursion, as the serializer walks.
  const NodeCore* at = FirstChild(document);
  while (at != nullptr) {
    AppendMarkup(at, markup);
    if (FirstChild(at) != nullptr) {
      at = FirstChild(at);
      continue;
    }
    while (at != document && at->next == nullptr) at = ParentOf(at);
    if (at == document) break;
    at = at->next;
  }
  std::string encoded;
  std::string back;
  // A character the encoding lacks comes back as the reference written for it.
  return EncodeFromUtf8(encoding, markup, encoded) == 0 && DecodeToUtf8(encoding, encoded, back) == 0 && back == markup;
}

}  // namespace kelmshore::detail
