#include <kelmshore/xml/xml_processor.h>

#include <kelmshore/xml/factories.h>

#include "platform/current_directory.h"
#include "platform/path.h"
#include "xml/log_access.h"
#include "xml/narrow_text.h"
#include "xml/node_objects.h"

#include <charconv>
#include <cstdlib>

namespace {

// The name inside the current directory, joined with one separator and no
// check for separators already there; false when the directory cannot be read.
bool RelativePath(const char* name, CString& path) {
  std::string folder;
  if (kelmshore::detail::GetCurrentDirectoryPath(folder) != 0) return false;
  folder.push_back(kelmshore::detail::kPathSeparator);
  folder.append(name == nullptr ? "" : name);
  path = CString(folder);
  return true;
}

using kelmshore::detail::CoreOf;
using kelmshore::detail::NodeCore;

// Appends child under parent as the wrappers' AppendChild does, without
// making a wrapper of the result that nobody looks at: the hot path.
template <class Parent>
void Append(Parent& parent, IXMLDOMNode* child) {
  if (!parent) AfxThrowComException(E_POINTER);
  const HRESULT hr = parent->appendChild(child, nullptr);
  if (FAILED(hr)) AfxThrowComException(hr);
}

// The same for a node of the engine: straight into the tree when the parent
// is the engine's too.
template <class Parent>
void Append(Parent& parent, NodeCore* child) {
  NodeCore* core = CoreOf(parent.P());
  if (core == nullptr) return Append(parent, kelmshore::detail::InterfaceOf(child));
  const HRESULT hr = kelmshore::detail::AppendChild(core, child);
  if (FAILED(hr)) AfxThrowComException(hr);
}

// The tree an engine document builds in; null for an empty wrapper or a
// caller's own document, which the wrapper calls serve instead.
kelmshore::detail::Tree* TreeOf(CXMLDOMDocument2& document) {
  NodeCore* core = CoreOf(document.P());
  return core != nullptr ? kelmshore::detail::TreeOf(core) : nullptr;
}

// Where the creating operations build: the document's tree and the current
// element's node, each null where it is not the engine's.
struct BuildPlace {
  kelmshore::detail::Tree* tree;
  NodeCore* parent;
  // The parent is an element of the tree: a new node can be linked without
  // the checks of a general append.
  bool ParentTakesNewNodes() const {
    return parent != nullptr && parent->type == NODE_ELEMENT && kelmshore::detail::TreeOf(parent) == tree;
  }
};

// Inline: it runs for every element a rebuild makes.
[[gnu::always_inline]] inline BuildPlace BuildPlaceOf(CXMLDOMDocument2& document, CXMLDOMElement& current) {
  NodeCore* parent = CoreOf(current.P());
  IXMLDOMDocument2* held = document.P();
  if (parent != nullptr && held != nullptr) {
    // Mostly the current element is of the document's tree: known without
    // asking the document.
    kelmshore::detail::Tree* tree = kelmshore::detail::TreeOf(parent);
    if (tree->Document() == static_cast<IXMLDOMNode*>(held)) return {tree, parent};
  }
  return {TreeOf(document), parent};
}

// The same, known from an element that the current element holds in the
// document's tree, without asking either of them: what CreateTextElement
// finds after CreateElement.
BuildPlace BuildPlaceAround(NodeCore* element, CXMLDOMDocument2& document, CXMLDOMElement& current) {
  if (element == nullptr || element->type != NODE_ELEMENT) return {nullptr, nullptr};
  kelmshore::detail::Tree* tree = kelmshore::detail::TreeOf(element);
  NodeCore* parent = kelmshore::detail::ParentOf(element);
  if (parent == nullptr || parent->type != NODE_ELEMENT ||
      tree->Document() != static_cast<IXMLDOMNode*>(document.P()) ||
      static_cast<IXMLDOMElement*>(kelmshore::detail::ObjectOf<kelmshore::detail::ElementNode>(parent)) !=
          current.P()) {
    return {nullptr, nullptr};
  }
  return {tree, parent};
}

// The wrapper of a new element of the engine. Its first reference is taken
// here: the node's class is final, so the count goes up without a call.
CXMLDOMElement WrapNew(NodeCore* element) {
  kelmshore::detail::ElementNode* object = kelmshore::detail::ObjectOf<kelmshore::detail::ElementNode>(element);
  object->AddRef();
  return CXMLDOMElement(object, 0);
}

NodeCore* NewElementNamedBy(kelmshore::detail::Tree& tree, const char* name) {
  return kelmshore::detail::NewElementFromNarrow(tree, name);
}
NodeCore* NewElementNamedBy(kelmshore::detail::Tree& tree, kelmshore::detail::LiteralName name) {
  return kelmshore::detail::NewElementNamed(tree, name);
}
const char* TextOf(const char* name) { return name; }
const char* TextOf(kelmshore::detail::LiteralName name) { return name.c_str(); }

// XMLProcessor's CreateElement, for a caller's name or the library's own.
template <class Name>
CXMLDOMElement CreateElementIn(CXMLDOMDocument2& document, CXMLDOMElement& current, Name name) {
  const BuildPlace place = BuildPlaceOf(document, current);
  NodeCore* core = place.tree != nullptr ? NewElementNamedBy(*place.tree, name) : nullptr;
  if (place.tree != nullptr && core == nullptr) AfxThrowComException(E_INVALIDARG);
  // One object for both ways, so that it is returned without a copy.
  CXMLDOMElement element = core != nullptr ? WrapNew(core) : document.CreateElement(TextOf(name));
  if (core == nullptr) {
    Append(current, element);
  } else if (place.ParentTakesNewNodes()) {
    kelmshore::detail::AppendNew(place.parent, core);
    place.tree->Changed();
  } else {
    Append(current, core);
  }
  return element;
}

}  // namespace

namespace kelmshore::detail {

bool AppendTextElement(CXMLDOMDocument2& document, CXMLDOMElement& current, LiteralName name, const char* text) {
  const BuildPlace place = BuildPlaceOf(document, current);
  if (place.tree == nullptr || !place.ParentTakesNewNodes()) return false;
  NodeCore* element = NewElementNamed(*place.tree, name);
  if (element == nullptr) return false;
  AppendNew(place.parent, element);
  AppendNew(element, NewTextFromNarrow(*place.tree, text));
  place.tree->Changed();
  return true;
}

CXMLDOMElement CreateElementNamed(CXMLDOMDocument2& document, CXMLDOMElement& current, LiteralName name) {
  return CreateElementIn(document, current, name);
}

}  // namespace kelmshore::detail

XMLProcessor::XMLProcessor() = default;
XMLProcessor::XMLProcessor(const XMLProcessor& other) = default;
XMLProcessor::~XMLProcessor() {
  // The current element goes first, then the document.
  m_CurrentElement.Detach(1);
  m_Document.Detach(1);
}

XMLProcessor& XMLProcessor::operator=(const XMLProcessor& other) {
  m_Document = other.m_Document;
  m_CurrentElement = other.m_CurrentElement;
  return *this;
}

void XMLProcessor::Init() {
  try {
    CXMLDOMDocument2 created = CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL);
    // A new document is usually the next build of the old one: its tree
    // reuses the memory the old tree leaves, without the allocator.
    kelmshore::detail::Tree* next = kelmshore::detail::CurrentTreeOf(created.P());
    kelmshore::detail::Tree* previous = kelmshore::detail::CurrentTreeOf(m_Document.P());
    if (next != nullptr && previous != nullptr) next->Succeed(*previous);
    m_Document = created;
  } catch (CComException* e) {
    e->Delete();
  }
}

void XMLProcessor::StartDocument(const char* rootName) {
  m_Document.SetProperty("SelectionLanguage", "XPath");
  m_Document.SetAsync(FALSE);
  m_Document.SetPreserveWhiteSpace(TRUE);
  m_Document.AppendChild(m_Document.CreateProcessingInstruction("xml", "version='1.0'"));
  m_CurrentElement = m_Document.CreateElement(rootName);
  m_Document.AppendChild(m_CurrentElement);
}

int XMLProcessor::Load(const char* name, bool relative) {
  if (!relative) return m_Document.Load(name);
  CString path;
  if (!RelativePath(name, path)) return 0;
  return m_Document.Load(path);
}

void XMLProcessor::Save(const char* name, bool relative) {
  if (!relative) {
    m_Document.Save(name);
    return;
  }
  CString path;
  if (!RelativePath(name, path)) AfxThrowComException(E_FAIL);
  m_Document.Save(path);
}

CXMLDOMComment XMLProcessor::CreateComment(const char* text) {
  CXMLDOMComment comment = m_Document.CreateComment(text);
  Append(m_CurrentElement, comment);
  return comment;
}

CXMLDOMElement XMLProcessor::CreateElement(const char* name) {
  return CreateElementIn(m_Document, m_CurrentElement, name);
}

CXMLDOMElement XMLProcessor::CreateTextElement(const char* name, const char* text) {
  CXMLDOMElement element = CreateElement(name);
  NodeCore* core = CoreOf(element.P());
  BuildPlace place = BuildPlaceAround(core, m_Document, m_CurrentElement);
  if (place.tree == nullptr) place = BuildPlaceOf(m_Document, m_CurrentElement);
  if (place.tree == nullptr || core == nullptr) {
    Append(element, m_Document.CreateTextNode(text));
    Append(m_CurrentElement, element);
    return element;
  }
  NodeCore* textNode = kelmshore::detail::NewTextFromNarrow(*place.tree, text);
  if (core->type == NODE_ELEMENT && kelmshore::detail::TreeOf(core) == place.tree) {
    kelmshore::detail::AppendNew(core, textNode);  // a new leaf: nothing AppendChild checks can fail
    place.tree->Changed();
  } else {
    const HRESULT hr = kelmshore::detail::AppendChild(core, textNode);
    if (FAILED(hr)) AfxThrowComException(hr);
  }
  // Moved, whichever parent CreateElement gave it; where it already is last
  // (the usual case) nothing changes.
  const bool inPlace = place.parent != nullptr && place.parent->type == NODE_ELEMENT &&
                       kelmshore::detail::LastChild(place.parent) == core;
  if (!inPlace) Append(m_CurrentElement, core);
  return element;
}

CXMLDOMElement XMLProcessor::CreateTextElementLong(const char* name, long value) {
  // What "%d" writes, without the formatter's cost on the hot path.
  char text[24];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, value);
  *end.ptr = '\0';
  return CreateTextElement(name, text);
}

CXMLDOMElement XMLProcessor::CreateTextElementBool(const char* name, int value) {
  return CreateTextElement(name, value != 0 ? "TRUE" : "FALSE");
}

CXMLDOMElement XMLProcessor::CreateTextElementFloat(const char* name, float value) {
  CString text;
  text.Format("%.2f", static_cast<double>(value));
  return CreateTextElement(name, text);
}

int XMLProcessor::GetBoolValue(CString text, int defaultValue) {
  if (text.CompareNoCase("TRUE") == 0) return 1;
  if (text.CompareNoCase("FALSE") == 0) return 0;
  return defaultValue;
}

double XMLProcessor::GetDoubleValue(CString text, double defaultValue) {
  const char* start = text;
  char* end = nullptr;
  const double value = std::strtod(start, &end);
  return *end == '\0' ? value : defaultValue;
}

long XMLProcessor::GetLongValue(CString text, long defaultValue) {
  const char* start = text;
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  return *end == '\0' ? value : defaultValue;
}
