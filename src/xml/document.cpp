#include "xml/document.h"

#include "platform/charset.h"
#include "platform/file_name_text.h"
#include "platform/file_replace.h"
#include "xml/declaration.h"
#include "xml/loaded_form.h"
#include "xml/namespaces.h"
#include "xml/node_objects.h"
#include "xml/parser.h"
#include "xml/serializer.h"
#include "xml/xml_text.h"

#include <cstring>
#include <string>
#include <utility>

namespace kelmshore::detail {
namespace {

// What the reader takes for UTF-16 or UTF-32: a byte-order mark, or a '<'
// beside a zero byte.
bool StartsWithUtf16Mark(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  const std::string_view head = bytes.substr(0, 2);
  return head == "\xFF\xFE" || head == "\xFE\xFF" || head == std::string_view("\0<", 2) ||
         head == std::string_view("<\0", 2);
}

// Small enough to stay in cache and below the allocator's mapping
// threshold; large enough that the writes cost little.
constexpr std::size_t kSaveBufferSize = std::size_t{64} << 10;

class ReplacementSink final : public OutputSink {
 public:
  explicit ReplacementSink(AtomicReplacement& replacement) : m_replacement(replacement) {}
  int Write(const char* data, std::size_t size) override { return m_replacement.Write(data, size); }

 private:
  AtomicReplacement& m_replacement;
};

class ReplacementWriter final : public FormWriter {
 public:
  explicit ReplacementWriter(AtomicReplacement& replacement) : m_replacement(replacement) {}
  int Write(std::string_view bytes) override {
    return bytes.empty() ? 0 : m_replacement.Write(bytes.data(), bytes.size());
  }

 private:
  AtomicReplacement& m_replacement;
};

class ParseErrorObject final : public CountedObject<IXMLDOMParseError, ParseErrorSurface<IXMLDOMParseError>> {
 public:
  ParseErrorObject(long code, std::string reason, ParsePosition position)
      : m_code(code), m_reason(std::move(reason)), m_position(std::move(position)) {}
  HRESULT KELMSHORE_COM_CALL get_errorCode(long* code) override { return GiveLong(m_code, code); }
  HRESULT KELMSHORE_COM_CALL get_reason(BSTR* reason) override { return GiveString(m_reason, reason); }
  HRESULT KELMSHORE_COM_CALL get_line(long* line) override { return GiveLong(m_position.line, line); }
  HRESULT KELMSHORE_COM_CALL get_linepos(long* column) override { return GiveLong(m_position.linepos, column); }
  HRESULT KELMSHORE_COM_CALL get_filepos(long* offset) override { return GiveLong(m_position.filepos, offset); }
  HRESULT KELMSHORE_COM_CALL get_srcText(BSTR* text) override { return GiveString(m_position.srcText, text); }

 private:
  static HRESULT GiveLong(long value, long* out) {
    if (out == nullptr) return E_POINTER;
    *out = value;
    return S_OK;
  }

  long m_code;
  std::string m_reason;
  ParsePosition m_position;
};

class DocumentObject final : public CountedObject<IXMLDOMDocument2, DocumentSurface<NodeMethods<IXMLDOMDocument2>>> {
 public:
  DocumentObject() : m_tree(Tree::Create()) { m_tree->SetDocument(this); }

  NodeCore* Core() override {
    m_tree->BuildDeferred();
    return m_tree->Root();
  }

  // The node core asked for is the current tree's document node.
  HRESULT KELMSHORE_COM_CALL QueryInterface(REFIID iid, void** object) override {
    if (object != nullptr && iid == kNodeCoreId) {
      *object = Core();
      return S_OK;
    }
    if (object != nullptr && iid == kDocumentTreeId) {
      *object = m_tree;
      return S_OK;
    }
    if (object != nullptr && iid == kTextReaderId) {
      *object = &m_reader;
      return S_OK;
    }
    return CountedObject::QueryInterface(iid, object);
  }

  HRESULT KELMSHORE_COM_CALL get_documentElement(IXMLDOMElement** root) override {
    for (NodeCore* c = FirstChild(Core()); c != nullptr; c = c->next) {
      if (c->type == NODE_ELEMENT) return GiveObject<IXMLDOMElement>(ObjectOf<ElementNode>(c), root);
    }
    return GiveObject<IXMLDOMElement>(nullptr, root);
  }

  HRESULT KELMSHORE_COM_CALL createElement(ComText name, IXMLDOMElement** element) override {
    if (element == nullptr) return E_POINTER;
    *element = nullptr;
    const char* tag = m_tree->CheckedName(Utf8Of(name).View());
    if (tag == nullptr) return E_INVALIDARG;
    return GiveObject<IXMLDOMElement>(ObjectOf<ElementNode>(NewElement(*m_tree, tag)), element);
  }
  HRESULT KELMSHORE_COM_CALL createTextNode(ComText text, IXMLDOMText** node) override {
    return Create<TextNode, IXMLDOMText>(NODE_TEXT, {}, Utf8Of(text).View(), node);
  }
  HRESULT KELMSHORE_COM_CALL createComment(ComText text, IXMLDOMComment** node) override {
    return Create<CommentNode, IXMLDOMComment>(NODE_COMMENT, {}, Utf8Of(text).View(), node);
  }
  HRESULT KELMSHORE_COM_CALL createCDATASection(ComText text, IXMLDOMCDATASection** node) override {
    return Create<CDataNode, IXMLDOMCDATASection>(NODE_CDATA_SECTION, {}, Utf8Of(text).View(), node);
  }
  HRESULT KELMSHORE_COM_CALL createProcessingInstruction(ComText target, ComText data,
                                                         IXMLDOMProcessingInstruction** node) override {
    if (node != nullptr) *node = nullptr;
    const Utf8Of utf8Target(target);
    if (!IsXmlName(utf8Target.View())) return E_INVALIDARG;
    return Create<InstructionNode, IXMLDOMProcessingInstruction>(NODE_PROCESSING_INSTRUCTION, utf8Target.View(),
                                                                 Utf8Of(data).View(), node);
  }

#if defined(_WIN32)
  // The DOM names the file by a VARIANT there; only a path is taken, and
  // the escapes of a name's bytes in it cross (com_text.h).
  HRESULT KELMSHORE_COM_CALL load(VARIANT source, VARIANT_BOOL* loaded) override {
    if (loaded != nullptr) *loaded = VARIANT_FALSE;
    if (source.vt != VT_BSTR) return E_INVALIDARG;
    return LoadPath(FileNameUtf8Of(source.bstrVal), loaded);
  }
  HRESULT KELMSHORE_COM_CALL save(VARIANT destination) override {
    if (destination.vt != VT_BSTR) return E_INVALIDARG;
    return SavePath(FileNameUtf8Of(destination.bstrVal).c_str());
  }
#else
  HRESULT KELMSHORE_COM_CALL load(const char* path, VARIANT_BOOL* loaded) override {
    return LoadPath(Utf8Of(path).View(), loaded);
  }
  HRESULT KELMSHORE_COM_CALL save(const char* path) override { return SavePath(path); }
#endif

  HRESULT LoadPath(std::string_view path, VARIANT_BOOL* loaded) {
    FileBytes bytes;
    const int rc = ReadWholeFile(FileNameFromUtf8(path), bytes);
    if (rc != 0)
      return Loaded(ParseOutcome{nullptr, static_cast<long>(0x800C0005L), "the file could not be read", {}}, loaded);
    // A reader set for this load that took the whole text leaves the tree
    // to be built from the bytes when first looked at.
    if (TextReader* reader = std::exchange(m_reader, nullptr)) {
      std::string_view text;
      std::string readAs;
      if (Utf8AsRead(bytes, text, readAs) && reader->Read(text, readAs, m_preserveWhiteSpace)) {
        Tree* deferred = Tree::Create();
        deferred->Defer(DeferredLoad(std::move(bytes), m_preserveWhiteSpace));
        return Loaded(ParseOutcome{deferred, 0, {}, {}}, loaded);
      }
    }
    return Loaded(ParseDocument(bytes, m_preserveWhiteSpace), loaded);
  }
  HRESULT KELMSHORE_COM_CALL loadXML(ComText xml, VARIANT_BOOL* loaded) override {
    std::string text(Utf8Of(xml).View());
    return Loaded(ParseUtf8Document(text, m_preserveWhiteSpace), loaded);
  }

  HRESULT SavePath(const char* path) {
    if (path == nullptr || *path == '\0') return E_INVALIDARG;
    if (const DeferredContent* deferred = m_tree->Deferred()) return SaveForm(path, *deferred);
    // The declaration is written as it is (with version 1.0 in front when
    // it has none): one the reader would refuse is not written.
    DeclarationParts parts;
    const NodeCore* declaration = FindDeclaration(Core());
    if (declaration != nullptr && !SplitDeclaration(ValueOf(declaration), parts)) return E_FAIL;
    // Nor a prefix without its declaration, which CreateElement allows.
    if (m_tree->HasQualifiedNames() && BrokenNamespaceRule(Core()) != nullptr) return E_FAIL;
    const std::string encoding(parts.encoding);
    AtomicReplacement replacement(FileNameFromUtf8(path), Durability::ProcessCrash);
    if (IsUtf8Name(encoding)) {
      // UTF-8 goes out as it is serialized, a buffer's worth at a time.
      if (replacement.Create() != 0) return E_FAIL;
      ReplacementSink sink(replacement);
      Output out(SaveBuffer(), kSaveBufferSize, sink);
      // Nested deeper than a load accepts: the file would never load again.
      if (!SerializeInto(Core(), out, kMaxElementDepth)) return E_FAIL;
      if (out.Flush() != 0) return E_FAIL;
    } else {
      Output out(kFirstOutputSize);
      if (!SerializeInto(Core(), out, kMaxElementDepth)) return E_FAIL;
      std::string encoded;
      if (EncodeFromUtf8(encoding, out.View(), encoded) != 0) return E_FAIL;
      // An encoding that rewrites ASCII (UTF-7) hides the declaration from
      // the reader: the file written would never load again.
      if (encoded.compare(0, 5, "<?xml") != 0 && !StartsWithUtf16Mark(encoded)) return E_FAIL;
      if (!MarkupFitsEncoding(Core(), encoding)) return E_FAIL;
      if (replacement.Create() != 0 || replacement.Write(encoded.data(), encoded.size()) != 0) return E_FAIL;
    }
    return replacement.Commit() != 0 ? E_FAIL : S_OK;
  }

  HRESULT KELMSHORE_COM_CALL get_parseError(IXMLDOMParseError** error) override {
    if (error == nullptr) return E_POINTER;
    *error = new ParseErrorObject(m_errorCode, m_errorReason, m_errorPosition);
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL get_async(VARIANT_BOOL* async) override { return GiveFlag(m_async, async); }
  HRESULT KELMSHORE_COM_CALL put_async(VARIANT_BOOL async) override {
    m_async = async != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL get_preserveWhiteSpace(VARIANT_BOOL* preserve) override {
    return GiveFlag(m_preserveWhiteSpace, preserve);
  }
  HRESULT KELMSHORE_COM_CALL put_preserveWhiteSpace(VARIANT_BOOL preserve) override {
    m_preserveWhiteSpace = preserve != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL get_implementation(IXMLDOMImplementation** implementation) override {
    if (implementation != nullptr) *implementation = nullptr;
    return E_NOTIMPL;
  }

  HRESULT KELMSHORE_COM_CALL setProperty(ComText name, VARIANT value) override {
    if (Utf8Of(name).View() != "SelectionLanguage") return E_FAIL;
    if (value.vt != VT_BSTR || value.bstrVal == nullptr || ResultUtf8(value.bstrVal).View() != "XPath") return E_FAIL;
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL getProperty(ComText name, VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    if (Utf8Of(name).View() != "SelectionLanguage") return E_FAIL;
    value->vt = VT_BSTR;
    value->bstrVal = NewComText("XPath");
    return S_OK;
  }
  HRESULT KELMSHORE_COM_CALL get_schemas(VARIANT* schemas) override {
    if (schemas == nullptr) return E_POINTER;
    VariantInit(schemas);
    return S_FALSE;
  }

 private:
  ~DocumentObject() override {
    m_tree->SetDocument(nullptr);
    m_tree->Drop();
  }

  template <class Node, class I>
  HRESULT Create(DOMNodeType type, std::string_view name, std::string_view value, I** node) {
    if (node == nullptr) return E_POINTER;
    return GiveObject<I>(ObjectOf<Node>(NewNode(*m_tree, type, name, value)), node);
  }

  static HRESULT GiveFlag(bool flag, VARIANT_BOOL* out) {
    if (out == nullptr) return E_POINTER;
    *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }

  // A failed load leaves the document empty, as the DOM it stands in for does.
  HRESULT Loaded(ParseOutcome outcome, VARIANT_BOOL* loaded) {
    Tree* next = outcome.tree != nullptr ? outcome.tree : Tree::Create();
    m_tree->SetDocument(nullptr);
    m_tree->Drop();
    m_tree = next;
    m_saveBuffer = nullptr;
    m_tree->SetDocument(this);
    m_errorCode = outcome.errorCode;
    m_errorReason = std::move(outcome.reason);
    m_errorPosition = std::move(outcome.position);
    if (loaded != nullptr) *loaded = outcome.tree != nullptr ? VARIANT_TRUE : VARIANT_FALSE;
    return outcome.tree != nullptr ? S_OK : S_FALSE;
  }

  // A tree not built yet is saved as the form it was made from, which its
  // maker wrote as this save would (UTF-8, as its declaration says).
  static HRESULT SaveForm(const char* path, const DeferredContent& form) {
    AtomicReplacement replacement(FileNameFromUtf8(path), Durability::ProcessCrash);
    if (replacement.Create() != 0) return E_FAIL;
    ReplacementWriter writer(replacement);
    if (form.WriteForm(writer) != 0) return E_FAIL;
    return replacement.Commit() != 0 ? E_FAIL : S_OK;
  }

  // The buffer of the UTF-8 saves, from the tree's own memory: a rebuilt
  // document takes it over with the rest, without the allocator.
  char* SaveBuffer() {
    if (m_saveBuffer == nullptr) m_saveBuffer = static_cast<char*>(m_tree->GetArena().Allocate(kSaveBufferSize, 1));
    return m_saveBuffer;
  }

  Tree* m_tree;
  TextReader* m_reader = nullptr;  // for the next load only
  char* m_saveBuffer = nullptr;    // in m_tree's arena, so it goes with the tree
  bool m_async = true;
  bool m_preserveWhiteSpace = false;
  long m_errorCode = 0;
  std::string m_errorReason;
  ParsePosition m_errorPosition;
};

}  // namespace

IXMLDOMDocument2* NewDocument() { return new DocumentObject(); }

}  // namespace kelmshore::detail
