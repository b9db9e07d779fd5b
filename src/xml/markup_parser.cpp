#include "xml/markup_parser.h"

#include "platform/codepage.h"
#include "xml/declaration.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kelmshore::detail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsBlank(std::string_view text) {
  if (!text.empty() && !IsSpace(text.front())) return false;  // the usual case, decided at once
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The bytes a name may hold: ASCII name characters, and any byte past
// ASCII, the whole name being checked by IsXmlName then.
bool IsNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b == ':' ||
         b == '-' || b == '.' || b >= 0x80;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const char lower = static_cast<char>(c | ' ');
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool Contains(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

struct TreeDropper {
  void operator()(Tree* tree) const { tree->Drop(); }
};

class MarkupParser {
 public:
  MarkupParser(std::string_view text, bool preserveWhiteSpace, const std::string* readAs)
      : m_at(text.data()), m_end(text.data() + text.size()), m_preserve(preserveWhiteSpace), m_readAs(readAs) {}

  ParseOutcome Run() {
    std::unique_ptr<Tree, TreeDropper> tree(Tree::Create());
    m_tree = tree.get();
    ParseOutcome outcome;
    if (!ReadDocument()) {
      outcome.errorCode = kParseFailed;
      outcome.reason = std::move(m_reason);
      return outcome;
    }
    outcome.tree = tree.release();
    return outcome;
  }

 private:
  bool Fail(const char* reason) {
    m_reason = reason;
    return false;
  }

  std::size_t Left() const { return static_cast<std::size_t>(m_end - m_at); }
  bool LooksAt(std::string_view literal) const {
    return Left() >= literal.size() && std::memcmp(m_at, literal.data(), literal.size()) == 0;
  }
  // Steps over white space; true when there was some.
  bool SkipSpace() {
    const char* start = m_at;
    while (m_at < m_end && IsSpace(*m_at)) ++m_at;
    return m_at != start;
  }
  std::string_view ReadName() {
    const char* start = m_at;
    while (m_at < m_end && IsNameByte(*m_at)) ++m_at;
    return std::string_view(start, static_cast<std::size_t>(m_at - start));
  }
  // The text up to terminator, m_at then past it; false when there is none.
  bool ReadUntil(std::string_view terminator, std::string_view& text) {
    const std::string_view rest(m_at, Left());
    const std::size_t found = rest.find(terminator);
    if (found == std::string_view::npos) return false;
    text = rest.substr(0, found);
    m_at += found + terminator.size();
    return true;
  }

  bool ReadDocument() {
    // A UTF-8 mark in text the caller gave as UTF-8 says nothing more.
    if (LooksAt("\xEF\xBB\xBF")) m_at += 3;
    if (LooksAt("<?xml") && Left() > 5 && IsSpace(m_at[5]) && !ReadDeclaration()) return false;
    NodeCore* document = m_tree->Root();
    bool hasRoot = false;
    while (true) {
      SkipSpace();
      if (m_at == m_end) break;
      if (*m_at != '<') return Fail("text is not allowed outside the root element");
      if (LooksAt("<?")) {
        if (!ReadInstruction(document)) return false;
      } else if (LooksAt("<!--")) {
        if (!ReadComment(document)) return false;
      } else if (LooksAt("<!DOCTYPE")) {
        return Fail("a document type definition is not allowed");
      } else if (LooksAt("<!")) {
        return Fail("text is not allowed outside the root element");
      } else {
        if (hasRoot) return Fail("only one top level element is allowed");
        hasRoot = true;
        if (!ReadRootElement()) return false;
      }
    }
    if (!hasRoot) return Fail("the document has no root element");
    return true;
  }

  // The declaration is written back as its parts, in the order XML allows.
  bool ReadDeclaration() {
    m_at += 5;
    std::string_view raw;
    if (!ReadUntil("?>", raw)) return Fail("the XML declaration is not valid");
    DeclarationParts parts;
    if (!SplitDeclaration(raw, parts) || parts.version.empty()) return Fail("the XML declaration is not valid");
    if (m_readAs != nullptr &&
        !(IsUtf8Name(parts.encoding) ? IsUtf8Name(*m_readAs) : EqualsAsciiNoCase(parts.encoding, *m_readAs))) {
      return Fail("the XML declaration is not valid");
    }
    std::string data = "version=\"";
    data.append(parts.version).push_back('"');
    if (!parts.encoding.empty()) data.append(" encoding=\"").append(parts.encoding).push_back('"');
    if (!parts.standalone.empty()) data.append(" standalone=\"").append(parts.standalone).push_back('"');
    AppendNew(m_tree->Root(), NewLeaf(*m_tree, NODE_PROCESSING_INSTRUCTION, m_tree->Name("xml"),
                                      m_tree->StoreText(data)));
    return true;
  }

  // Markup that holds characters as they are (comment, CDATA, instruction
  // data): checked, with its line ends made LF.
  bool StoreChars(std::string_view text, const char*& stored) {
    if (!IsXmlText(text)) return Fail("the document holds a character XML does not allow");
    stored = m_tree->StoreText(Contains(text, '\r') ? NormalizeLineEnds(text) : text);
    return true;
  }

  std::string_view NormalizeLineEnds(std::string_view text) {
    m_scratch.clear();
    AppendNormalized(text, m_scratch);
    return m_scratch;
  }

  bool ReadInstruction(NodeCore* parent) {
    m_at += 2;
    const std::string_view target = ReadName();
    if (target.size() == 3 && EqualsAsciiNoCase(target, "xml")) return Fail("the XML declaration is not valid");
    if (!IsXmlName(target)) return Fail("an instruction target is not valid");
    std::string_view data;
    if (!LooksAt("?>") && !SkipSpace()) return Fail("an instruction target is not valid");
    if (!ReadUntil("?>", data)) return Fail("an instruction is not closed");
    const char* value = nullptr;
    if (!StoreChars(data, value)) return false;
    AppendNew(parent, NewLeaf(*m_tree, NODE_PROCESSING_INSTRUCTION, m_tree->Name(target), value));
    return true;
  }

  bool ReadComment(NodeCore* parent) {
    m_at += 4;
    std::string_view text;
    if (!ReadUntil("--", text)) return Fail("a comment is not closed");
    if (m_at == m_end || *m_at != '>') return Fail("a comment holds \"--\"");
    ++m_at;
    const char* value = nullptr;
    if (!StoreChars(text, value)) return false;
    AppendNew(parent, NewLeaf(*m_tree, NODE_COMMENT, nullptr, value));
    return true;
  }

  bool ReadCData(NodeCore* parent) {
    m_at += 9;
    std::string_view text;
    if (!ReadUntil("]]>", text)) return Fail("a CDATA section is not closed");
    const char* value = nullptr;
    if (!StoreChars(text, value)) return false;
    AppendNew(parent, NewLeaf(*m_tree, NODE_CDATA_SECTION, nullptr, value));
    return true;
  }

  // The root element and everything in it, without recursion.
  bool ReadRootElement() {
    if (!ReadStartTag(m_tree->Root())) return false;
    while (!m_open.empty()) {
      NodeCore* parent = m_open.back();
      const auto* open = static_cast<const char*>(std::memchr(m_at, '<', Left()));
      if (open == nullptr) return Fail("the document ends inside an element");
      if (open != m_at) {
        if (!AddText(parent, std::string_view(m_at, static_cast<std::size_t>(open - m_at)))) return false;
        m_at = open;
      }
      bool read = false;
      if (Left() < 2) return Fail("the document ends inside an element");
      switch (m_at[1]) {
        case '/': read = ReadEndTag(); break;
        case '?': read = ReadInstruction(parent); break;
        case '!':
          if (LooksAt("<!--")) {
            read = ReadComment(parent);
          } else if (LooksAt("<![CDATA[")) {
            read = ReadCData(parent);
          } else if (LooksAt("<!DOCTYPE")) {
            return Fail("a document type definition is not allowed");
          } else {
            return Fail("the markup is not well formed");
          }
          break;
        default: read = ReadStartTag(parent); break;
      }
      if (!read) return false;
    }
    return true;
  }

  // An element opened under parent; it joins the open ones unless empty.
  bool ReadStartTag(NodeCore* parent) {
    ++m_at;
    const char* name = m_tree->CheckedName(ReadName());
    if (name == nullptr) return Fail("an element name is not valid");
    if (m_open.size() >= static_cast<std::size_t>(kMaxElementDepth)) return Fail("elements are nested too deeply");
    NodeCore* element = NewElement(*m_tree, name);
    AppendNew(parent, element);
    m_attributeNames.clear();
    if (!m_attributeSet.empty()) m_attributeSet.clear();
    NodeCore* first = nullptr;
    NodeCore* last = nullptr;
    while (true) {
      const bool spaced = SkipSpace();
      if (m_at == m_end) return Fail("the document ends inside a start tag");
      if (*m_at == '>' || LooksAt("/>")) {
        if (first != nullptr) {
          m_tree->AttributesOf(element) = first;
          element->hasAttributes = true;
        }
        if (*m_at == '>') m_open.push_back(element);
        m_at += *m_at == '>' ? 1 : 2;
        return true;
      }
      if (!spaced) return Fail("a start tag is not well formed");
      NodeCore* attribute = ReadAttribute();
      if (attribute == nullptr) return false;
      attribute->up = reinterpret_cast<std::uintptr_t>(element);
      (last != nullptr ? last->next : first) = attribute;
      last = attribute;
    }
  }

  bool IsRepeated(std::string_view name) {
    // Elements have few attributes: a set only for the many.
    if (m_attributeNames.size() < 16) {
      for (const std::string_view seen : m_attributeNames) {
        if (seen == name) return true;
      }
      m_attributeNames.push_back(name);
      return false;
    }
    if (m_attributeSet.empty()) m_attributeSet.insert(m_attributeNames.begin(), m_attributeNames.end());
    return !m_attributeSet.insert(name).second;
  }

  NodeCore* ReadAttribute() {
    const std::string_view name = ReadName();
    if (!IsXmlName(name) || IsRepeated(name)) {
      Fail("an attribute name is not valid or repeated");
      return nullptr;
    }
    SkipSpace();
    if (m_at == m_end || *m_at != '=') {
      Fail("an attribute has no value");
      return nullptr;
    }
    ++m_at;
    SkipSpace();
    if (m_at == m_end || (*m_at != '"' && *m_at != '\'')) {
      Fail("an attribute value is not quoted");
      return nullptr;
    }
    const char quote = *m_at++;
    const auto* close = static_cast<const char*>(std::memchr(m_at, quote, Left()));
    if (close == nullptr) {
      Fail("an attribute value is not closed");
      return nullptr;
    }
    const std::string_view raw(m_at, static_cast<std::size_t>(close - m_at));
    m_at = close + 1;
    std::string_view value;
    if (!ReadAttributeValue(raw, value)) return nullptr;
    return NewLeaf(*m_tree, NODE_ATTRIBUTE, m_tree->Name(name), m_tree->StoreText(value));
  }

  // The value as XML normalises it: references replaced, each white space
  // character (after line ends became LF) a space.
  bool ReadAttributeValue(std::string_view raw, std::string_view& value) {
    if (Contains(raw, '<')) return Fail("an attribute value holds '<'");
    if (!IsXmlText(raw)) return Fail("the document holds a character XML does not allow");
    std::size_t i = 0;
    while (i < raw.size() && raw[i] != '&' && raw[i] != '\t' && raw[i] != '\n' && raw[i] != '\r') ++i;
    if (i == raw.size()) {
      value = raw;
      return true;
    }
    m_scratch.assign(raw.data(), i);
    while (i < raw.size()) {
      const char c = raw[i];
      if (c == '&') {
        if (!ReadReference(raw, i, m_scratch)) return false;
        continue;
      }
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      m_scratch.push_back(IsSpace(c) ? ' ' : c);
      ++i;
    }
    value = m_scratch;
    return true;
  }

  // The reference at text[i], appended to out; i then past it.
  bool ReadReference(std::string_view text, std::size_t& i, std::string& out) {
    const std::size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos) return Fail("a reference is not closed");
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    i = semicolon + 1;
    if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "amp") {
      out.push_back('&');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else if (!name.empty() && name[0] == '#') {
      return ReadCharacterReference(name.substr(1), out);
    } else {
      return Fail("an entity is not defined");
    }
    return true;
  }

  bool ReadCharacterReference(std::string_view digits, std::string& out) {
    const bool hex = !digits.empty() && digits[0] == 'x';
    if (hex) digits.remove_prefix(1);
    if (digits.empty()) return Fail("a character reference is not valid");
    std::uint32_t code = 0;
    for (const char c : digits) {
      const int digit = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit < 0) return Fail("a character reference is not valid");
      // Past the last character there is no need to count on.
      if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (code == 0) return Fail("a character reference names U+0000");
    if (!IsXmlChar(code)) return Fail("a character reference names a character XML does not allow");
    AppendUtf8(out, code);
    return true;
  }

  bool AddText(NodeCore* parent, std::string_view raw) {
    if (!m_preserve && IsBlank(raw)) return true;
    if (!IsXmlText(raw)) return Fail("the document holds a character XML does not allow");
    if (Contains(raw, ']') && raw.find("]]>") != std::string_view::npos) return Fail("text holds \"]]>\"");
    std::string_view text = raw;
    if (Contains(raw, '&')) {
      m_scratch.clear();
      std::size_t i = 0;
      while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        const std::size_t run = amp == std::string_view::npos ? raw.size() : amp;
        AppendNormalized(raw.substr(i, run - i), m_scratch);
        i = run;
        if (i < raw.size() && !ReadReference(raw, i, m_scratch)) return false;
      }
      text = m_scratch;
      if (!m_preserve && IsBlank(text)) return true;
    } else if (Contains(raw, '\r')) {
      text = NormalizeLineEnds(raw);
    }
    AppendNew(parent, NewText(*m_tree, text));
    return true;
  }

  // Text with its line ends made LF, appended to out.
  static void AppendNormalized(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '\r') {
        out.push_back(text[i]);
        continue;
      }
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }

  bool ReadEndTag() {
    m_at += 2;
    const std::string_view name = ReadName();
    if (name != NameOf(m_open.back())) return Fail("an end tag does not match its start tag");
    SkipSpace();
    if (m_at == m_end || *m_at != '>') return Fail("an end tag is not well formed");
    ++m_at;
    m_open.pop_back();
    return true;
  }

  const char* m_at;
  const char* m_end;
  bool m_preserve;
  const std::string* m_readAs;
  Tree* m_tree = nullptr;
  std::string m_reason;
  std::string m_scratch;  // a text or value that references or line ends changed
  std::vector<NodeCore*> m_open;
  std::vector<std::string_view> m_attributeNames;
  std::unordered_set<std::string_view> m_attributeSet;
};

}  // namespace

ParseOutcome ParseMarkup(std::string_view utf8, bool preserveWhiteSpace, const std::string* readAs) {
  return MarkupParser(utf8, preserveWhiteSpace, readAs).Run();
}

}  // namespace kelmshore::detail
