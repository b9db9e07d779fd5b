// What the processing log reaches the engine through, without seeing its
// nodes: the walk over an element's child elements as the log's readers
// take them; the read of a whole log's text while its document loads,
// which leaves the document's tree to be built when first looked at; the
// text elements of the rebuild; and the saved form of the short save, for
// which a document stands until it is looked at.
#pragma once

#include "xml/literal_name.h"

#include <kelmshore/platform/cstring.h>
#include <kelmshore/xml/dom_wrappers.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelmshore::detail {

// ASCII that every code page reads alike.
bool IsPortableText(std::string_view text);

// Narrow text as a text element made from it holds it (as a C string),
// escaped as a save writes it.
void AppendNarrowAsXmlText(const char* narrow, std::string& out);

// UTF-8 text of the DOM as narrow text of the active code page.
CString NarrowOf(std::string_view utf8);

// A text of one to nine digits, which every reading of a number takes as
// the same value; false for any other text.
bool PlainDecimal(std::string_view text, long& value);

// An element's name as the log compares it: ignoring case in the active
// code page. The engine's own name is compared as it is when it is
// portable ASCII, the same bytes in every code page: no text is made for
// the thousands of names of a log.
class ElementName {
 public:
  explicit ElementName(std::string_view utf8) : m_utf8(utf8) {}
  explicit ElementName(const CString& narrow) : m_narrow(&narrow) {}

  // literal is ASCII letters: the same bytes match in every code page, and
  // a portable name equals it ignoring case only at the same length.
  bool Is(std::string_view literal) const {
    return (m_narrow == nullptr && IsWrittenAs(literal)) || IsOtherwise(literal);
  }

  // The index of the first literal that Is accepts, or -1. No two literals
  // are equal ignoring case, so a name written as one of them is that one,
  // and only other names need each literal tested in turn.
  template <std::size_t N>
  int Find(const std::string_view (&literals)[N]) const {
    for (std::size_t i = 0; m_narrow == nullptr && i < N; ++i) {
      if (IsWrittenAs(literals[i])) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (IsOtherwise(literals[i])) return static_cast<int>(i);
    }
    return -1;
  }

 private:
  // Compared byte by byte: names are short, a call to memcmp costs more.
  bool IsWrittenAs(std::string_view literal) const {
    if (m_utf8.size() != literal.size()) return false;
    for (std::size_t i = 0; i < literal.size(); ++i) {
      if (m_utf8[i] != literal[i]) return false;
    }
    return true;
  }
  bool IsOtherwise(std::string_view literal) const;

  enum class Portability : unsigned char { Unknown, Yes, No };
  std::string_view m_utf8;
  mutable Portability m_portable = Portability::Unknown;  // asked once, and only for a name not written as a literal
  const CString* m_narrow = nullptr;
};

// A child element met by the walk: the engine's node, or a caller's
// wrapper. The virtual readers get a wrapper; the texts are read from the node.
class ChildElement {
 public:
  explicit ChildElement(const void* engineNode) : m_core(engineNode) {}
  explicit ChildElement(CXMLDOMNode& node) : m_node(std::addressof(node)) {}

  CXMLDOMNode Node() const;
  // GetText.
  CString Text() const;
  // A text of one to nine digits, which every reading of a number takes
  // as the same value; false for any other text.
  bool PlainDecimal(long& value) const;

 private:
  const void* m_core = nullptr;
  CXMLDOMNode* m_node = nullptr;
};

class ChildVisitor {
 public:
  virtual void Visit(const ChildElement& child, const ElementName& name) = 0;

 protected:
  ~ChildVisitor() = default;
};

// Calls the visitor for each child element, by index as the live child
// list gives them, asking for the length before every step.
void VisitChildElements(CXMLDOMNode& node, ChildVisitor& visitor);
void VisitChildElements(CXMLDOMElement& node, ChildVisitor& visitor);

template <class Wrapper, class Function>
void ForEachChildElement(Wrapper& node, Function function) {
  struct Visitor final : ChildVisitor {
    explicit Visitor(Function& f) : call(f) {}
    void Visit(const ChildElement& child, const ElementName& name) override { call(child, name); }
    Function& call;
  } visitor(function);
  VisitChildElements(node, visitor);
}

// What XMLProcessor's own CreateTextElement, with its own CreateElement,
// does where the current element is an element of the document's tree,
// without the wrapper of the new element that a caller would drop. False,
// doing nothing, anywhere else: the caller then makes the call itself.
// The name is the library's own (literal_name.h).
bool AppendTextElement(CXMLDOMDocument2& document, CXMLDOMElement& current, LiteralName name, const char* text);
// What XMLProcessor's own CreateElement does, for a name of the library's own.
CXMLDOMElement CreateElementNamed(CXMLDOMDocument2& document, CXMLDOMElement& current, LiteralName name);

// What the read of a log's text meets, in document order: each element's
// start and end (an empty one gives both), and each run of text between
// tags, its references read (the view lasts until the next call).
class LogTextEvents {
 public:
  virtual void Start(std::string_view name) = 0;
  virtual void Text(std::string_view utf8) = 0;
  virtual void End() = 0;

 protected:
  ~LogTextEvents() = default;
};

// While it lives, the next load of document hands its text to events
// instead of building the tree, when the text is of the plain kind a log
// is written in: only elements and text in the root, names of ASCII, no
// attribute, comment or section, nothing the parser would repair. Done
// says it did; otherwise the load built the tree as always, and what
// events got is to be dropped.
class LogTextRead {
 public:
  LogTextRead(CXMLDOMDocument2& document, LogTextEvents& events);
  LogTextRead(const LogTextRead&) = delete;
  LogTextRead& operator=(const LogTextRead&) = delete;
  ~LogTextRead();
  bool Done() const;

 private:
  class Reader;
  std::unique_ptr<Reader> m_reader;
  CXMLDOMDocument2 m_document;
  void* m_slot = nullptr;  // the document's place for the reader, while it is set
};

// A model's run of pieces, shared by the documents that stand for saves of
// it and by the next save, which appends to it. (Counted here rather than
// by a shared_ptr, whose type information the library would export.)
class SavedBytes {
 public:
  SavedBytes() = default;
  SavedBytes(const SavedBytes& other) : m_block(other.m_block) {
    if (m_block != nullptr) m_block->holders.fetch_add(1, std::memory_order_relaxed);
  }
  SavedBytes(SavedBytes&& other) noexcept : m_block(other.m_block) { other.m_block = nullptr; }
  SavedBytes& operator=(SavedBytes other) noexcept {
    std::swap(m_block, other.m_block);
    return *this;
  }
  ~SavedBytes() {
    if (m_block != nullptr && m_block->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete m_block;
  }

  static SavedBytes Make() {
    SavedBytes made;
    made.m_block = new Block();
    return made;
  }
  explicit operator bool() const { return m_block != nullptr; }
  // No one else holds these bytes: they may be changed anywhere.
  bool Unshared() const { return m_block != nullptr && m_block->holders.load(std::memory_order_acquire) == 1; }
  std::string& Bytes() const { return m_block->bytes; }

 private:
  struct Block {
    std::string bytes;
    std::atomic<std::size_t> holders{1};
  };
  Block* m_block = nullptr;
};

// The file of one save: the frame (the prologue, each model's head and
// tail, the end), and each model's messages as a run of its pieces.
class SavedForm {
 public:
  // frame[frameAt, frameAt + frameSize), then pieces[0, piecesSize).
  struct Part {
    std::size_t frameAt = 0;
    std::size_t frameSize = 0;
    SavedBytes pieces;
    std::size_t piecesSize = 0;
  };
  std::string frame;
  std::vector<Part> parts;

  // write(view) for each piece of the file in order; the first non-zero
  // result ends it and is returned.
  template <class Write>
  int ForEach(Write write) const {
    for (const Part& part : parts) {
      if (const int rc = write(std::string_view(frame.data() + part.frameAt, part.frameSize))) return rc;
      if (part.piecesSize == 0) continue;
      if (const int rc = write(std::string_view(part.pieces.Bytes().data(), part.piecesSize))) return rc;
    }
    return 0;
  }
};

// State a save keeps for the next, carried by the document's tree, so that
// a logger whose document was replaced starts afresh.
class SavedState {
 public:
  virtual ~SavedState() = default;
};

// The state document's tree carries, taken from it; null when there is none.
std::unique_ptr<SavedState> TakeSavedState(CXMLDOMDocument2& document);

// What a document that stands for a saved form holds before the rest is
// built: the declaration's and the stylesheet instruction's data, the root
// element's name; and the one element that holds no text when empty (every
// other element without element children holds exactly one text).
struct SavedShape {
  const char* declaration;
  const char* stylesheet;
  const char* root;
  const char* list;
};

// Makes the fresh document stand for form: the two instructions and the
// root as shape says, the rest built from the form's bytes on first look.
// It then carries state. Returns the root element; an empty one, changing
// nothing, when the document is no fresh one of the engine.
CXMLDOMElement StandForSavedForm(CXMLDOMDocument2& document, SavedForm form, const SavedShape& shape,
                                 std::unique_ptr<SavedState>& state);

}  // namespace kelmshore::detail
