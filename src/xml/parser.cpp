#include "xml/parser.h"

#include "platform/charset.h"
#include "platform/native_file.h"
#include "xml/declaration.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"

#include <pugixml.hpp>

#include <cstring>
#include <unordered_set>

namespace kelmshore::detail {
namespace {

constexpr long kParseFailed = static_cast<long>(0xC00CE500L);

ParseOutcome Failure(std::string reason) {
  ParseOutcome outcome;
  outcome.errorCode = kParseFailed;
  outcome.reason = std::move(reason);
  return outcome;
}

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view text) {
  if (!text.empty() && !IsBlankByte(text.front())) return false;  // the usual case, decided at once
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Texts up to this size (counts, levels, flags) are checked here and go
// straight to the tree, which shares the short ones; longer texts are
// checked while NewNode copies them, in one pass.
constexpr std::size_t kShortText = 8;

// The encoding a leading declaration names; empty when there is none.
// "<?xml-stylesheet" and the like are instructions, not the declaration.
std::string DeclaredEncodingOf(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || bytes.find_first_of(" \t\r\n", 5) != 5) return {};
  const std::size_t end = bytes.find("?>");
  if (end == std::string_view::npos) return {};
  const std::string_view declaration = bytes.substr(0, end);
  const std::size_t at = declaration.find("encoding");
  if (at == std::string_view::npos) return {};
  std::size_t i = declaration.find_first_of("\"'", at);
  if (i == std::string_view::npos) return {};
  const std::size_t close = declaration.find(declaration[i], i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(declaration.substr(i + 1, close - i - 1));
}

class TreeBuilder {
 public:
  // readAs: the encoding the bytes were decoded with, which the declaration
  // must name (a save writes in the encoding it names); null when a mark
  // or the caller chose it.
  TreeBuilder(bool preserveWhiteSpace, const std::string* readAs) : m_preserve(preserveWhiteSpace), m_readAs(readAs) {}

  ParseOutcome Build(const pugi::xml_document& document) {
    Tree* tree = Tree::Create();
    std::string reason;
    if (!CopyTop(document, *tree, reason)) {
      tree->Drop();
      return Failure(reason);
    }
    ParseOutcome outcome;
    outcome.tree = tree;
    return outcome;
  }

 private:
  bool CopyTop(const pugi::xml_document& document, Tree& tree, std::string& reason) {
    int roots = 0;
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling()) {
      switch (child.type()) {
        case pugi::node_doctype:
          reason = "a document type definition is not allowed";
          return false;
        case pugi::node_declaration: {
          std::string data;
          for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
            if (!data.empty()) data.push_back(' ');
            data.append(a.name()).append("=\"").append(a.value()).push_back('"');
          }
          if (!IsReadableDeclaration(child, document, data)) {
            reason = "the XML declaration is not valid";
            return false;
          }
          AppendChild(tree.Root(), NewNode(tree, NODE_PROCESSING_INSTRUCTION, "xml", data));
          break;
        }
        case pugi::node_element:
          if (++roots > 1) {
            reason = "only one top level element is allowed";
            return false;
          }
          if (!CopyElement(child, tree, tree.Root(), 1, reason)) return false;
          break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
          if (!IsBlank(child.value())) {
            reason = "text is not allowed outside the root element";
            return false;
          }
          break;
        default:
          if (!CopyLeaf(child, tree, tree.Root(), reason)) return false;
          break;
      }
    }
    if (roots == 0) {
      reason = "the document has no root element";
      return false;
    }
    return true;
  }

  // pugixml takes any attributes, any case of "xml" and a declaration
  // anywhere among the top nodes; what it took is written back as the
  // declaration, so it must be one.
  bool IsReadableDeclaration(const pugi::xml_node& node, const pugi::xml_document& document,
                             const std::string& data) const {
    DeclarationParts parts;
    if (node != document.first_child() || std::string_view(node.name()) != "xml" || !SplitDeclaration(data, parts) ||
        parts.version.empty()) {
      return false;
    }
    if (m_readAs == nullptr) return true;
    return IsUtf8Name(parts.encoding) ? IsUtf8Name(*m_readAs) : EqualsAsciiNoCase(parts.encoding, *m_readAs);
  }

  bool CopyLeaf(const pugi::xml_node& node, Tree& tree, NodeCore* parent, std::string& reason) {
    NodeCore* copy = nullptr;
    switch (node.type()) {
      case pugi::node_pcdata: {
        const std::string_view text(node.value());
        if (!m_preserve && IsBlank(text)) return true;
        copy = NewTextCopy(tree, text);
        break;
      }
      case pugi::node_cdata: copy = NewNode(tree, NODE_CDATA_SECTION, {}, node.value()); break;
      case pugi::node_comment: copy = NewNode(tree, NODE_COMMENT, {}, node.value()); break;
      case pugi::node_pi:
        // pugixml takes any bytes past ASCII for a target; it is written back as it is.
        if (!IsXmlName(node.name())) {
          reason = "an instruction target is not valid";
          return false;
        }
        copy = NewNode(tree, NODE_PROCESSING_INSTRUCTION, node.name(), node.value());
        break;
      default: return true;
    }
    AppendNew(parent, copy);
    return true;
  }

  bool CopyElement(const pugi::xml_node& element, Tree& tree, NodeCore* parent, int depth, std::string& reason) {
    if (depth > kMaxElementDepth) {
      reason = "elements are nested too deeply";
      return false;
    }
    const char* name = tree.CheckedName(element.name());
    if (name == nullptr) {
      reason = "an element name is not valid";
      return false;
    }
    NodeCore* copy = NewElement(tree, name);
    AppendNew(parent, copy);
    if (element.first_attribute() && !CopyAttributes(element, copy, reason)) return false;
    // Text before any child is kept in the element itself (parse_embed_pcdata).
    const char* text = element.value();
    if (*text != '\0') {
      const std::string_view view(text);
      if (m_preserve || !IsBlank(view)) AppendNew(copy, NewTextCopy(tree, view));
    }
    // An empty handle's type is node_null: one call a step asks both.
    for (pugi::xml_node child = element.first_child();; child = child.next_sibling()) {
      const pugi::xml_node_type type = child.type();
      if (type == pugi::node_null) return true;
      if (type == pugi::node_element) {
        if (!CopyElement(child, tree, copy, depth + 1, reason)) return false;
      } else if (!CopyLeaf(child, tree, copy, reason)) {
        return false;
      }
    }
  }

  static NodeCore* NewTextCopy(Tree& tree, std::string_view text) {
    if (text.size() <= kShortText && IsXmlText(text)) return NewText(tree, text);
    return NewNode(tree, NODE_TEXT, {}, text);
  }

  bool CopyAttributes(const pugi::xml_node& element, NodeCore* copy, std::string& reason) {
    m_names.clear();
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
      if (!IsXmlName(a.name()) || !m_names.insert(a.name()).second) {
        reason = "an attribute name is not valid or repeated";
        return false;
      }
      SetAttribute(copy, a.name(), a.value());
    }
    return true;
  }

  bool m_preserve;
  const std::string* m_readAs;
  std::unordered_set<std::string_view> m_names;
};

unsigned int ParseFlags(bool preserveWhiteSpace) {
  unsigned int flags = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments |
                       pugi::parse_doctype | pugi::parse_fragment |  // keeps top-level text, to refuse it
                       pugi::parse_embed_pcdata;  // an element's leading text needs no node of its own
  if (preserveWhiteSpace) flags |= pugi::parse_ws_pcdata;
  return flags;
}

// A reference that pugixml decodes to U+0000 somewhere in text: "&#0;",
// "&#x00;", or one past 32 bits that wraps round to 0, as its decoding does.
bool HasZeroReference(std::string_view text) {
  for (std::size_t at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2)) {
    const bool hex = at + 2 < text.size() && text[at + 2] == 'x';
    std::uint32_t value = 0;
    std::size_t i = at + (hex ? 3 : 2);
    const std::size_t digits = i;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      const char lower = static_cast<char>(c | ' ');
      if (c >= '0' && c <= '9') {
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
      } else if (hex && lower >= 'a' && lower <= 'f') {
        value = value * 16 + static_cast<std::uint32_t>(lower - 'a' + 10);
      } else {
        break;
      }
    }
    if (i > digits && i < text.size() && text[i] == ';' && value == 0) return true;
  }
  return false;
}

// pugixml writes a reference to U+0000 as a zero byte, which cuts off the
// text or value holding it; XML has no such character. References count in
// text and attribute values only, hence a second parse that leaves them as
// written, made only for a document that may hold one.
bool DecodesZero(std::string_view text, pugi::xml_encoding encoding, unsigned int flags) {
  if (encoding == pugi::encoding_utf8 && !HasZeroReference(text)) return false;
  pugi::xml_document raw;
  // Zero bytes in the text can make the two parses part ways (the decoded
  // reference's zero byte then reads as the end of the text): a UTF-8 text
  // that holds such a reference somewhere is refused.
  if (!raw.load_buffer(text.data(), text.size(), flags & ~pugi::parse_escapes, encoding)) {
    return encoding == pugi::encoding_utf8;
  }
  pugi::xml_node node = raw.first_child();
  while (node) {
    // An element's value is its leading text (parse_embed_pcdata).
    if ((node.type() == pugi::node_pcdata || node.type() == pugi::node_element) && HasZeroReference(node.value())) {
      return true;
    }
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
      if (HasZeroReference(a.value())) return true;
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  return false;
}

ParseOutcome Parse(char* text, std::size_t size, pugi::xml_encoding encoding, bool preserveWhiteSpace,
                   const std::string* readAs) {
  const unsigned int flags = ParseFlags(preserveWhiteSpace);
  if (DecodesZero(std::string_view(text, size), encoding, flags)) return Failure("a character reference names U+0000");
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer_inplace(text, size, flags, encoding);
  if (!result) return Failure(result.description());
  return TreeBuilder(preserveWhiteSpace, readAs).Build(document);
}

bool StartsWithUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const auto a = static_cast<unsigned char>(bytes[0]);
  const auto b = static_cast<unsigned char>(bytes[1]);
  return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == 0 && b == '<') || (a == '<' && b == 0);
}

}  // namespace

ParseOutcome ParseUtf8Document(std::string& text, bool preserveWhiteSpace) {
  return Parse(text.data(), text.size(), pugi::encoding_utf8, preserveWhiteSpace, nullptr);
}

ParseOutcome ParseDocument(FileBytes& file, bool preserveWhiteSpace) {
  char* data = file.Data();
  std::size_t size = file.Size();
  if (StartsWithUtf16(std::string_view(data, size))) {
    return Parse(data, size, pugi::encoding_auto, preserveWhiteSpace, nullptr);
  }
  // A UTF-8 mark is stepped over, not erased: the bytes stay where they were read.
  if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
    data += 3;
    size -= 3;
  }
  const std::string_view bytes(data, size);
  const std::string encoding = DeclaredEncodingOf(bytes);
  if (IsUtf8Name(encoding)) return Parse(data, size, pugi::encoding_utf8, preserveWhiteSpace, &encoding);
  // pugixml reads few encodings itself: convert the others to UTF-8 first.
  std::string utf8;
  if (!IsEncodingName(encoding) || DecodeToUtf8(encoding, bytes, utf8) != 0) {
    return Failure("the encoding is not supported");
  }
  return Parse(utf8.data(), utf8.size(), pugi::encoding_utf8, preserveWhiteSpace, &encoding);
}

int ReadWholeFile(const std::string& path, FileBytes& bytes) {
  NativeHandle raw = kNoHandle;
  FileOpenRequest request;
  request.share = FileShare::ReadWrite;
  if (const int rc = OpenNativeFile(path.c_str(), request, raw); rc != 0) return rc;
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
    if (done == 0) break;
    filled += done;
  }
  bytes.Shorten(filled);
  return 0;
}

}  // namespace kelmshore::detail
