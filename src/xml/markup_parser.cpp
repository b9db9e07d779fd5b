#include "xml/markup_parser.h"

#include "platform/codepage.h"
#include "platform/number_text.h"
#include "xml/declaration.h"
#include "xml/markup_bytes.h"
#include "xml/namespaces.h"
#include "xml/xml_text.h"

#include <cstring>
#include <memory>
#include <unordered_set>
#include <vector>

namespace kelmshore::detail {
namespace {

bool IsBlank(std::string_view text) {
  for (const char c : text) {
    if (!IsXmlSpace(c)) return false;
  }
  return true;
}

bool Contains(std::string_view text, char c) { return std::memchr(text.data(), c, text.size()) != nullptr; }

struct TreeDropper {
  void operator()(Tree* tree) const { tree->Drop(); }
};

class MarkupParser : MarkupCursor {
 public:
  MarkupParser(std::string_view text, bool preserveWhiteSpace, const std::string* readAs)
      : MarkupCursor(text), m_text(text), m_preserve(preserveWhiteSpace), m_readAs(readAs) {}

  ParseOutcome Run() {
    std::unique_ptr<Tree, TreeDropper> tree(Tree::Create());
    m_tree = tree.get();
    ParseOutcome outcome;
    if (!ReadDocument()) {
      outcome.errorCode = kParseFailed;
      outcome.reason = std::move(m_reason);
      outcome.position = PositionIn(m_text, static_cast<std::size_t>(m_failedAt - m_text.data()));
      return outcome;
    }
    outcome.tree = tree.release();
    return outcome;
  }

 private:
  bool Fail(const char* reason) {
    m_reason = reason;
    m_failedAt = m_at;
    return false;
  }

  bool ReadDocument() {
    // A UTF-8 mark in text the caller gave as UTF-8 says nothing more.
    if (LooksAt("\xEF\xBB\xBF")) m_at += 3;
    if (LooksAt("<?xml") && Left() > 5 && IsXmlSpace(m_at[5]) && !ReadDeclaration()) return false;
    NodeCore* document = m_tree->Root();
    bool hasRoot = false;
    while (true) {
      SkipSpace();
      if (m_at == m_end) break;
      // A zero byte past the root ends the document, as libxml2 reads it:
      // a log whose tail a crash filled with zeros still loads.
      if (hasRoot && *m_at == '\0') break;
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
    AppendNew(m_tree->Root(),
              NewLeaf(*m_tree, NODE_PROCESSING_INSTRUCTION, m_tree->Name("xml"), m_tree->StoreText(data)));
    return true;
  }

  // Markup that holds characters as they are (comment, CDATA, instruction
  // data), with its line ends made LF.
  bool StoreChars(std::string_view text, const char*& stored) {
    std::string_view chars = Contains(text, '\r') ? NormalizeLineEnds(text) : text;
    if (!IsXmlText(chars) && !Repair(chars)) return false;
    stored = m_tree->StoreText(chars);
    return true;
  }

  // Characters XML cannot hold become U+FFFD, as when text enters the DOM,
  // so that a stray byte in one message does not lose the whole file; a
  // zero byte is refused.
  bool Repair(std::string_view& text) {
    if (Contains(text, '\0')) return Fail("the document holds a character XML does not allow");
    m_repaired = ToXmlText(text);
    text = m_repaired;
    return true;
  }

  std::string_view NormalizeLineEnds(std::string_view text) {
    m_scratch.clear();
    while (!text.empty()) {
      const auto* cr = static_cast<const char*>(std::memchr(text.data(), '\r', text.size()));
      if (cr == nullptr) {
        m_scratch.append(text);
        break;
      }
      const auto run = static_cast<std::size_t>(cr - text.data());
      m_scratch.append(text.data(), run).push_back('\n');
      text.remove_prefix(run + 1);
      if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    }
    return m_scratch;
  }

  bool ReadInstruction(NodeCore* parent) {
    m_at += 2;
    const std::string_view target = ReadName();
    if (target.size() == 3 && EqualsAsciiNoCase(target, "xml")) return Fail("the XML declaration is not valid");
    if (!IsXmlName(target)) return Fail("an instruction target is not valid");
    if (Contains(target, ':')) return Fail("an instruction target holds a colon");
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
      // Most runs between tags are indentation, seen through without a call.
      const char* open = m_at;
      while (open < m_end && IsXmlSpace(*open)) ++open;
      if (open == m_end || *open != '<')
        open = static_cast<const char*>(std::memchr(open, '<', static_cast<std::size_t>(m_end - open)));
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
        // Until the tree has a name with a colon or "xmlns", no rule of
        // namespaces can be broken: most documents never ask for them.
        if (m_tree->HasQualifiedNames() && !KeepsNamespaceRules(element)) return false;
        if (*m_at == '>') m_open.push_back(element);
        m_at += *m_at == '>' ? 1 : 2;
        return true;
      }
      if (!spaced) return Fail("a start tag is not well formed");
      NodeCore* attribute = ReadAttribute();
      if (attribute == nullptr) return false;
      attribute->up = UpOfChild(element);
      (last != nullptr ? last->next : first) = attribute;
      last = attribute;
    }
  }

  // Apart and cold, so that the start tag of a document without
  // namespaces is read as it was without them.
  [[gnu::cold]] [[gnu::noinline]] bool KeepsNamespaceRules(const NodeCore* element) {
    const char* broken = m_scopes.Enter(element, m_open);
    return broken == nullptr || Fail(broken);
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
    if (!Decode<true>(raw, value)) return nullptr;
    return NewLeaf(*m_tree, NODE_ATTRIBUTE, m_tree->Name(name), m_tree->StoreText(value));
  }

  // Text or an attribute value as XML reads it: checked, references
  // replaced, line ends made LF, and in a value each white space character
  // a space. Only a text that changes is copied to the scratch.
  template <bool kValue>
  bool Decode(std::string_view raw, std::string_view& decoded) {
    std::size_t i = PlainPrefix<kValue>(raw);
    if (i == raw.size()) {
      decoded = raw;
      return true;
    }
    std::size_t kept = 0;  // raw[kept, i) is still to be copied
    bool changed = false;
    const auto change = [&](std::size_t skipped, std::string_view replacement) {
      if (!changed) m_scratch.clear();
      changed = true;
      m_scratch.append(raw.data() + kept, i - kept).append(replacement);
      i += skipped;
      kept = i;
    };
    while (i < raw.size()) {
      const char c = raw[i];
      const auto byte = static_cast<unsigned char>(c);
      if (c == '&') {
        if (!changed) m_scratch.clear();
        changed = true;
        m_scratch.append(raw.data() + kept, i - kept);
        if (!ReadReference(raw, i, m_scratch)) return false;
        kept = i;
      } else if (c == '\r') {
        change(i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1, kValue ? " " : "\n");
      } else if (kValue && (c == '\t' || c == '\n')) {
        change(1, " ");
      } else if (kValue && c == '<') {
        return Fail("an attribute value holds '<'");
      } else if (!kValue && c == ']') {
        if (raw.compare(i, 3, "]]>") == 0) return Fail("text holds \"]]>\"");
        ++i;
      } else if (byte >= 0x80) {
        std::size_t consumed = 1;
        const std::uint32_t code = DecodeUtf8(raw.data() + i, raw.size() - i, consumed);
        if (code == kInvalidCodePoint || !IsXmlChar(code)) m_faulty = true;
        i += consumed;
      } else if (byte < 0x20 && c != '\t' && c != '\n') {
        if (c == '\0') return Fail("the document holds a character XML does not allow");
        m_faulty = true;
        ++i;
      } else {
        ++i;
      }
      i += PlainPrefix<kValue>(raw.substr(i));
    }
    if (changed) {
      m_scratch.append(raw.data() + kept, raw.size() - kept);
      decoded = m_scratch;
    } else {
      decoded = raw;
    }
    if (!m_faulty) return true;
    m_faulty = false;
    return Repair(decoded);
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
      const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit < 0) return Fail("a character reference is not valid");
      // Past the last character there is no need to count on.
      if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (code == 0) return Fail("a character reference names U+0000");
    if (code > 0x10FFFF) return Fail("a character reference is past U+10FFFF");
    // Written as UTF-8 all the same: Repair reads a surrogate's three
    // bytes as three U+FFFD, as it reads them in the text itself.
    if (!IsXmlChar(code)) m_faulty = true;
    AppendUtf8(out, code);
    return true;
  }

  bool AddText(NodeCore* parent, std::string_view raw) {
    if (!m_preserve && IsBlank(raw)) return true;
    std::string_view text;
    if (!Decode<false>(raw, text)) return false;
    // Blank after its references were read, as the DOM has it.
    if (!m_preserve && text.data() != raw.data() && IsBlank(text)) return true;
    AppendNew(parent, NewText(*m_tree, text));
    return true;
  }

  bool ReadEndTag() {
    m_at += 2;
    // Compared where it stands: the name can only be the open element's.
    const std::string_view name = NameOf(m_open.back());
    if (Left() <= name.size() || std::memcmp(m_at, name.data(), name.size()) != 0 || IsNameByte(m_at[name.size()])) {
      return Fail("an end tag does not match its start tag");
    }
    m_at += name.size();
    SkipSpace();
    if (m_at == m_end || *m_at != '>') return Fail("an end tag is not well formed");
    ++m_at;
    m_open.pop_back();
    return true;
  }

  std::string_view m_text;
  const char* m_failedAt = nullptr;  // where the fault was found
  bool m_preserve;
  const std::string* m_readAs;
  Tree* m_tree = nullptr;
  std::string m_reason;
  std::string m_scratch;   // a text or value that references or line ends changed
  std::string m_repaired;  // one whose characters XML cannot hold became U+FFFD
  bool m_faulty = false;   // the text or value being decoded holds such a character
  std::vector<NodeCore*> m_open;
  std::vector<std::string_view> m_attributeNames;
  std::unordered_set<std::string_view> m_attributeSet;
  NamespaceScopes m_scopes;
};

}  // namespace

ParseOutcome ParseMarkup(std::string_view utf8, bool preserveWhiteSpace, const std::string* readAs) {
  return MarkupParser(utf8, preserveWhiteSpace, readAs).Run();
}

}  // namespace kelmshore::detail
