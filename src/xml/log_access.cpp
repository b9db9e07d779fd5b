#include "xml/log_access.h"

#include "platform/codepage.h"
#include "platform/number_text.h"
#include "xml/child_cursor.h"
#include "xml/com_support.h"
#include "xml/declaration.h"
#include "xml/loaded_form.h"
#include "xml/markup_bytes.h"
#include "xml/narrow_text.h"
#include "xml/node_objects.h"
#include "xml/parser.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"

#include <string>
#include <vector>

namespace kelmshore::detail {

CString NarrowOf(std::string_view utf8) { return ToNarrow(utf8); }

bool ElementName::IsOtherwise(std::string_view literal) const {
  if (m_narrow != nullptr) return m_narrow->CompareNoCase(literal.data()) == 0;
  if (m_portable == Portability::Unknown) m_portable = IsPortableAscii(m_utf8) ? Portability::Yes : Portability::No;
  if (m_portable == Portability::No) return ToNarrow(m_utf8).CompareNoCase(literal.data()) == 0;
  return m_utf8.size() == literal.size() && CompareNoCase(m_utf8, literal) == 0;
}

namespace {

constexpr long kElementNode = 1;

const NodeCore* CoreIn(const void* engineNode) { return static_cast<const NodeCore*>(engineNode); }

}  // namespace

CXMLDOMNode ChildElement::Node() const {
  if (m_core == nullptr) return *m_node;
  return CXMLDOMNode(InterfaceOf(const_cast<NodeCore*>(CoreIn(m_core))), 1);
}

CString ChildElement::Text() const {
  if (m_core == nullptr) return m_node->GetText();
  std::string_view single;
  if (SingleTextOf(CoreIn(m_core), single)) return ToNarrow(single);
  return ToNarrow(TextOf(CoreIn(m_core)));
}

bool PlainDecimal(std::string_view text, long& value) {
  if (text.empty() || text.size() > 9) return false;
  long result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  value = result;
  return true;
}

bool ChildElement::PlainDecimal(long& value) const {
  std::string_view text;
  return m_core != nullptr && SingleTextOf(CoreIn(m_core), text) && kelmshore::detail::PlainDecimal(text, value);
}

namespace {

template <class Wrapper>
void VisitChildren(Wrapper& node, ChildVisitor& visitor) {
  NodeCore* parent = CoreOf(node.P());
  if (parent == nullptr) {
    CXMLDOMNodeList children = node.GetChildNodes();
    for (long i = 0; i < children.GetLength(); ++i) {
      CXMLDOMNode child = children.GetItem(i);
      if (!child || child.GetNodeType() != kElementNode) continue;
      const CString name = child.GetNodeName();
      visitor.Visit(ChildElement(child), ElementName(name));
    }
    return;
  }
  ChildCursor children(parent);
  for (long i = 0;; ++i) {
    NodeCore* core = children.At(i);
    if (core == nullptr) return;
    if (core->type != NODE_ELEMENT) continue;
    visitor.Visit(ChildElement(static_cast<const void*>(core)), ElementName(NameOf(core)));
  }
}

}  // namespace

void VisitChildElements(CXMLDOMNode& node, ChildVisitor& visitor) { VisitChildren(node, visitor); }
void VisitChildElements(CXMLDOMElement& node, ChildVisitor& visitor) { VisitChildren(node, visitor); }

namespace {

// The ASCII bytes of names without a colon: those a name may start with,
// and those it may hold.
struct PlainNameBytes {
  bool is[256] = {};
  constexpr PlainNameBytes(bool start) {
    for (int b = 0; b < 128; ++b) {
      is[b] = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' ||
              (!start && ((b >= '0' && b <= '9') || b == '-' || b == '.'));
    }
  }
};
constexpr PlainNameBytes kPlainNameStart(true);
constexpr PlainNameBytes kPlainName(false);

// The '<' at or after at, or null. The runs between a log's tags are
// short: a call to memchr would cost more than it finds.
const char* NextTag(const char* at, const char* end) {
#if defined(__SSE2__) && defined(__GNUC__)
  const __m128i open = _mm_set1_epi8('<');
  while (end - at >= 16) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), open));
    if (mask != 0) return at + __builtin_ctz(static_cast<unsigned>(mask));
    at += 16;
  }
#endif
  for (; at < end; ++at) {
    if (*at == '<') return at;
  }
  return nullptr;
}

// Where a run of plain text bytes (which the parser keeps as they are)
// from at stops: at a '<', another byte, or the end. One pass for the text
// most runs are.
const char* PlainRunUntil(const char* at, const char* end) {
#if defined(__SSE2__) && defined(__GNUC__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i open = _mm_set1_epi8('<');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i bracket = _mm_set1_epi8(']');
  while (end - at >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(bytes, space), _mm_cmpeq_epi8(bytes, open)),
                                      _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, bracket)));
    const int mask = _mm_movemask_epi8(hits);
    if (mask == 0) {
      at += 16;
      continue;
    }
    at += __builtin_ctz(static_cast<unsigned>(mask));
    if (*at != '\t' && *at != '\n') return at;
    ++at;
  }
#endif
  while (at < end && *at != '<' && kPlainBytes.text[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// at holds name's bytes (there is room for them): names are a few bytes.
bool SameBytes(const char* at, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (at[i] != name[i]) return false;
  }
  return true;
}

// Reads a whole document as the markup parser does, for the documents the
// parser would take as they are: it gives up (false) wherever the parser
// would fail, repair, or build a node that is not an element or text in
// the root (comments, sections, attributes), and on names past ASCII,
// with a colon or "xmlns". What it does accept, the parser accepts and
// builds into exactly the elements and texts that it reports.
class LogTextScanner : MarkupCursor {
 public:
  LogTextScanner(std::string_view text, LogTextEvents& events) : MarkupCursor(text), m_events(events) {}

  bool Run(const std::string& readAs) {
    if (LooksAt("\xEF\xBB\xBF")) m_at += 3;
    if (LooksAt("<?xml") && Left() > 5 && IsXmlSpace(m_at[5]) && !ReadDeclaration(readAs)) return false;
    bool hasRoot = false;
    while (true) {
      SkipSpace();
      if (m_at == m_end) return hasRoot;
      if (*m_at != '<' || Left() < 2) return false;
      if (m_at[1] == '?') {
        if (!ReadInstruction()) return false;
      } else if (m_at[1] == '!' || hasRoot) {
        return false;
      } else {
        hasRoot = true;
        if (!ReadRootElement()) return false;
      }
    }
  }

 private:
  bool ReadDeclaration(const std::string& readAs) {
    m_at += 5;
    std::string_view raw;
    DeclarationParts parts;
    if (!ReadUntil("?>", raw) || !SplitDeclaration(raw, parts) || parts.version.empty()) return false;
    return IsUtf8Name(parts.encoding) ? IsUtf8Name(readAs) : EqualsAsciiNoCase(parts.encoding, readAs);
  }

  bool ReadInstruction() {
    m_at += 2;
    const std::string_view target = ReadName();
    if (target.size() == 3 && EqualsAsciiNoCase(target, "xml")) return false;
    if (!IsXmlName(target) || target.find(':') != std::string_view::npos) return false;
    std::string_view data;
    if (!LooksAt("?>") && !SkipSpace()) return false;
    if (!ReadUntil("?>", data)) return false;
    return std::memchr(data.data(), '\r', data.size()) == nullptr && IsXmlText(data);
  }

  // An element's name: ASCII that IsXmlName takes, with no colon, and not
  // "xmlns" (no qualified name); empty for any other.
  std::string_view ReadPlainName() {
    const char* start = m_at;
    if (m_at == m_end || !kPlainNameStart.is[static_cast<unsigned char>(*m_at)]) return {};
    ++m_at;
    while (m_at < m_end && kPlainName.is[static_cast<unsigned char>(*m_at)]) ++m_at;
    // A name that goes on past ASCII or with a colon is not plain.
    if (m_at < m_end && IsNameByte(*m_at)) return {};
    const std::string_view name(start, static_cast<std::size_t>(m_at - start));
    return name.size() == 5 && SameBytes(start, "xmlns") ? std::string_view() : name;
  }

  bool ReadRootElement() {
    if (!ReadStartTag()) return false;
    while (!m_open.empty()) {
      const char* stop = PlainRunUntil(m_at, m_end);
      if (stop < m_end && *stop == '<') {
        if (stop != m_at) m_events.Text(std::string_view(m_at, static_cast<std::size_t>(stop - m_at)));
        m_at = stop;
      } else {
        const char* open = NextTag(stop, m_end);
        if (open == nullptr) return false;
        const std::string_view raw(m_at, static_cast<std::size_t>(open - m_at));
        if (!ReadText(raw, static_cast<std::size_t>(stop - m_at))) return false;
        m_at = open;
      }
      if (Left() < 2) return false;
      if (m_at[1] == '/') {
        if (!ReadEndTag()) return false;
      } else if (m_at[1] == '?' || m_at[1] == '!' || !ReadStartTag()) {
        return false;  // an instruction or comment inside the root is the parser's
      }
    }
    return true;
  }

  bool ReadStartTag() {
    ++m_at;
    const std::string_view name = ReadPlainName();
    if (name.empty() || m_open.size() >= static_cast<std::size_t>(kMaxElementDepth)) return false;
    SkipSpace();
    if (m_at == m_end) return false;
    if (*m_at == '>') {
      ++m_at;
      m_open.push_back(name);
      m_events.Start(name);
      return true;
    }
    if (!LooksAt("/>")) return false;
    m_at += 2;
    m_events.Start(name);
    m_events.End();
    return true;
  }

  bool ReadEndTag() {
    m_at += 2;
    const std::string_view name = m_open.back();
    if (Left() <= name.size() || !SameBytes(m_at, name) || IsNameByte(m_at[name.size()])) return false;
    m_at += name.size();
    SkipSpace();
    if (m_at == m_end || *m_at != '>') return false;
    ++m_at;
    m_open.pop_back();
    m_events.End();
    return true;
  }

  // Text as the parser decodes it, for text it keeps as it is but for
  // its references; raw CRs, controls and broken characters give up.
  // raw[0, i) is known to be plain.
  bool ReadText(std::string_view raw, std::size_t i) {
    m_scratch.clear();
    std::size_t kept = 0;
    while (i < raw.size()) {
      const char c = raw[i];
      const auto byte = static_cast<unsigned char>(c);
      if (c == '&') {
        m_scratch.append(raw.data() + kept, i - kept);
        if (!ReadReference(raw, i)) return false;
        kept = i;
      } else if (c == ']') {
        if (raw.compare(i, 3, "]]>") == 0) return false;
        ++i;
      } else if (byte >= 0x80) {
        std::size_t consumed = 1;
        const std::uint32_t code = DecodeUtf8(raw.data() + i, raw.size() - i, consumed);
        if (code == kInvalidCodePoint || !IsXmlChar(code)) return false;
        i += consumed;
      } else if (byte < 0x20 && c != '\t' && c != '\n') {
        return false;
      } else {
        ++i;
      }
      i += PlainPrefix<false>(raw.substr(i));
    }
    if (kept == 0) {
      m_events.Text(raw);
      return true;
    }
    m_scratch.append(raw.data() + kept, raw.size() - kept);
    m_events.Text(m_scratch);
    return true;
  }

  // The character a predefined entity stands for, or '\0'.
  static char EntityChar(std::string_view name) {
    if (name.size() == 3 && name[0] == 'a' && name[1] == 'm' && name[2] == 'p') return '&';
    if (name.size() == 2 && name[1] == 't') return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : '\0';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    return '\0';
  }

  bool ReadReference(std::string_view text, std::size_t& i) {
    // References are short: looked for without a call.
    std::size_t semicolon = i;
    while (semicolon < text.size() && text[semicolon] != ';') ++semicolon;
    if (semicolon == text.size()) return false;
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    i = semicolon + 1;
    const char entity = EntityChar(name);
    if (entity != '\0') {
      m_scratch.push_back(entity);
      return true;
    }
    if (name.size() < 2 || name[0] != '#') return false;
    std::string_view digits = name.substr(1);
    const bool hex = digits[0] == 'x';
    if (hex) digits.remove_prefix(1);
    if (digits.empty()) return false;
    std::uint32_t code = 0;
    for (const char c : digits) {
      const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
      if (digit < 0) return false;
      if (code <= 0x10FFFF) code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (code == 0 || code > 0x10FFFF || !IsXmlChar(code)) return false;
    AppendUtf8(m_scratch, code);
    return true;
  }

  LogTextEvents& m_events;
  std::vector<std::string_view> m_open;
  std::string m_scratch;
};

}  // namespace

class LogTextRead::Reader final : public TextReader {
 public:
  explicit Reader(LogTextEvents& events) : m_events(events) {}
  bool Read(std::string_view text, const std::string& readAs, bool preserveWhiteSpace) override {
    // Without white space kept, blank runs are dropped by rules of their own.
    m_done = preserveWhiteSpace && LogTextScanner(text, m_events).Run(readAs);
    return m_done;
  }
  bool Done() const { return m_done; }

 private:
  LogTextEvents& m_events;
  bool m_done = false;
};

LogTextRead::LogTextRead(CXMLDOMDocument2& document, LogTextEvents& events)
    : m_reader(std::make_unique<Reader>(events)), m_document(document) {
  IXMLDOMDocument2* object = m_document.P();
  void* slot = nullptr;
  if (object == nullptr || object->QueryInterface(kTextReaderId, &slot) != S_OK) return;
  m_slot = slot;
  *static_cast<TextReader**>(m_slot) = m_reader.get();
}

LogTextRead::~LogTextRead() {
  // A load that did not come (a file name the processor refused) leaves it set.
  if (m_slot != nullptr) *static_cast<TextReader**>(m_slot) = nullptr;
}

bool LogTextRead::Done() const { return m_reader->Done(); }

bool IsPortableText(std::string_view text) { return IsPortableAscii(text); }

void AppendNarrowAsXmlText(const char* narrow, std::string& out) {
  const NarrowToUtf8 utf8(narrow);
  if (IsXmlText(utf8.View())) {
    AppendEscapedText(utf8.View(), out);
  } else {
    AppendEscapedText(ToXmlText(utf8.View()), out);
  }
}

namespace {

// The rest of a document that stands for saved bytes: the elements below
// the root as the rebuild made them. The bytes are read by the parser;
// what the file cannot show, the rebuild's shape gives: every element
// without element children holds exactly one text (empty ones too), but
// the list element, which is written empty when it holds nothing.
class SavedContent final : public DeferredContent {
 public:
  SavedContent(SavedForm form, const char* list) : m_form(std::move(form)), m_list(list) {}
  int WriteForm(FormWriter& out) const override {
    return m_form.ForEach([&](std::string_view bytes) { return out.Write(bytes); });
  }

  void Build(Tree& tree) override {
    std::string text;
    m_form.ForEach([&](std::string_view bytes) {
      text.append(bytes);
      return 0;
    });
    const ParseOutcome parsed = ParseUtf8Document(text, true);
    if (parsed.tree == nullptr) return;  // never: the bytes are what the save wrote
    NodeCore* root = RootOf(tree.Root());
    const NodeCore* from = RootOf(parsed.tree->Root());
    if (root != nullptr && from != nullptr) CopyChildren(tree, root, from);
    parsed.tree->Drop();
  }

 private:
  static NodeCore* RootOf(NodeCore* document) {
    for (NodeCore* c = FirstChild(document); c != nullptr; c = c->next) {
      if (c->type == NODE_ELEMENT) return c;
    }
    return nullptr;
  }

  static bool HasElementChild(const NodeCore* element) {
    for (const NodeCore* c = FirstChild(element); c != nullptr; c = c->next) {
      if (c->type == NODE_ELEMENT) return true;
    }
    return false;
  }

  // Depth is at most four below the root: recursion is bounded.
  void CopyChildren(Tree& tree, NodeCore* into, const NodeCore* from) const {
    for (const NodeCore* c = FirstChild(from); c != nullptr; c = c->next) {
      if (c->type != NODE_ELEMENT) continue;
      const std::string_view name = NameOf(c);
      NodeCore* element = NewElement(tree, tree.Name(name));
      AppendNew(into, element);
      if (HasElementChild(c) || name == m_list) {
        CopyChildren(tree, element, c);
        continue;
      }
      std::string_view single;
      if (SingleTextOf(c, single)) {
        AppendNew(element, NewText(tree, single));
      } else {
        AppendNew(element, NewText(tree, TextOf(c)));
      }
    }
  }

  SavedForm m_form;
  std::string_view m_list;
};

// The saved state as the tree carries it.
struct StateAttachment final : TreeAttachment {
  explicit StateAttachment(std::unique_ptr<SavedState> held) : state(std::move(held)) {}
  std::unique_ptr<SavedState> state;
};

}  // namespace

std::unique_ptr<SavedState> TakeSavedState(CXMLDOMDocument2& document) {
  Tree* tree = CurrentTreeOf(document.P());
  if (tree == nullptr) return nullptr;
  std::unique_ptr<TreeAttachment> attached = tree->TakeAttachment();
  auto* carried = dynamic_cast<StateAttachment*>(attached.get());
  return carried != nullptr ? std::move(carried->state) : nullptr;
}

CXMLDOMElement StandForSavedForm(CXMLDOMDocument2& document, SavedForm form, const SavedShape& shape,
                                 std::unique_ptr<SavedState>& state) {
  Tree* tree = CurrentTreeOf(document.P());
  if (tree == nullptr || FirstChild(tree->Root()) != nullptr || tree->Deferred() != nullptr) return CXMLDOMElement();
  NodeCore* document_node = tree->Root();
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml", shape.declaration));
  AppendNew(document_node, NewNode(*tree, NODE_PROCESSING_INSTRUCTION, "xml-stylesheet", shape.stylesheet));
  NodeCore* element = NewElement(*tree, tree->Name(shape.root));
  AppendNew(document_node, element);
  tree->Changed();
  tree->Defer(std::make_unique<SavedContent>(std::move(form), shape.list));
  tree->Attach(std::make_unique<StateAttachment>(std::move(state)));
  ElementNode* object = ObjectOf<ElementNode>(element);
  object->AddRef();
  return CXMLDOMElement(object, 0);
}

}  // namespace kelmshore::detail
