// The DOM's interfaces, in its single-inheritance chains. On Windows they are
// the SDK's own (msxml2.h), which the library's engine implements; the
// members it has no counterpart for give E_NOTIMPL. Elsewhere they are
// declared here, with the members the engine has. Methods return an
// HRESULT; string arguments are UTF-8 here (BSTRs on Windows), string
// results BSTRs the caller frees. Out-pointers to objects carry one
// reference the caller releases.
#pragma once

#include <kelmshore/xml/com.h>

#if defined(_WIN32)
#include <msxml2.h>
#else

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12
};

struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMParseError;
struct IXSLProcessor;

// ---- Nodes

struct IXMLDOMNode : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_childNodes(IXMLDOMNodeList** children) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_lastChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_previousSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT hasChildNodes(VARIANT_BOOL* has) = 0;
  // An element's attributes, live; S_FALSE with null for other kinds.
  virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
  // Makes newChild the last child, moving it when it has a parent; a node
  // of another document gives E_INVALIDARG. outNewChild may be null.
  virtual HRESULT appendChild(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) = 0;
  virtual HRESULT removeChild(IXMLDOMNode* child, IXMLDOMNode** outOldChild) = 0;
  // The text of the node and all its descendants.
  virtual HRESULT get_text(BSTR* text) = 0;
  virtual HRESULT put_text(const char* text) = 0;
  // The node serialized.
  virtual HRESULT get_xml(BSTR* xml) = 0;
  // XPath from this node; S_FALSE with null when selectSingleNode finds nothing.
  virtual HRESULT selectNodes(const char* query, IXMLDOMNodeList** result) = 0;
  virtual HRESULT selectSingleNode(const char* query, IXMLDOMNode** result) = 0;

 protected:
  ~IXMLDOMNode() = default;
};

struct IXMLDOMNodeList : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF82, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  // S_FALSE with null for an index out of range.
  virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;
  virtual HRESULT get_length(long* length) = 0;
  virtual HRESULT nextNode(IXMLDOMNode** next) = 0;
  virtual HRESULT reset() = 0;

 protected:
  ~IXMLDOMNodeList() = default;
};

struct IXMLDOMSelection : IXMLDOMNodeList {
  using BaseInterface = IXMLDOMNodeList;
  static constexpr IID InterfaceId = {0xAA634FC7, 0x5888, 0x44A7, {0xA2, 0x57, 0x3A, 0x47, 0x15, 0x0D, 0x3A, 0x0E}};

  virtual HRESULT get_expr(BSTR* query) = 0;

 protected:
  ~IXMLDOMSelection() = default;
};

struct IXMLDOMNamedNodeMap : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT getNamedItem(const char* name, IXMLDOMNode** item) = 0;
  virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;
  virtual HRESULT get_length(long* length) = 0;

 protected:
  ~IXMLDOMNamedNodeMap() = default;
};

struct IXMLDOMCharacterData : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF84, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(const char* data) = 0;
  virtual HRESULT get_length(long* length) = 0;  // UTF-8 bytes

 protected:
  ~IXMLDOMCharacterData() = default;
};

struct IXMLDOMAttribute : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF85, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT get_value(BSTR* value) = 0;
  virtual HRESULT put_value(const char* value) = 0;

 protected:
  ~IXMLDOMAttribute() = default;
};

struct IXMLDOMElement : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_tagName(BSTR* name) = 0;
  // S_FALSE with null when the attribute is absent.
  virtual HRESULT getAttribute(const char* name, BSTR* value) = 0;
  virtual HRESULT setAttribute(const char* name, const char* value) = 0;
  virtual HRESULT removeAttribute(const char* name) = 0;

 protected:
  ~IXMLDOMElement() = default;
};

struct IXMLDOMText : IXMLDOMCharacterData {
  using BaseInterface = IXMLDOMCharacterData;
  static constexpr IID InterfaceId = {0x2933BF87, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMText() = default;
};

struct IXMLDOMComment : IXMLDOMCharacterData {
  using BaseInterface = IXMLDOMCharacterData;
  static constexpr IID InterfaceId = {0x2933BF88, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMComment() = default;
};

struct IXMLDOMProcessingInstruction : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF89, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_target(BSTR* target) = 0;
  virtual HRESULT get_data(BSTR* data) = 0;
  virtual HRESULT put_data(const char* data) = 0;

 protected:
  ~IXMLDOMProcessingInstruction() = default;
};

struct IXMLDOMCDATASection : IXMLDOMText {
  using BaseInterface = IXMLDOMText;
  static constexpr IID InterfaceId = {0x2933BF8A, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMCDATASection() = default;
};

// The node kinds below are declared for callers' code; the engine never
// makes them (a document type is refused on load).
struct IXMLDOMDocumentType : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF8B, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT get_name(BSTR* name) = 0;

 protected:
  ~IXMLDOMDocumentType() = default;
};

struct IXMLDOMNotation : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF8C, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMNotation() = default;
};

struct IXMLDOMEntity : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF8D, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMEntity() = default;
};

struct IXMLDOMEntityReference : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF8E, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

 protected:
  ~IXMLDOMEntityReference() = default;
};

struct IXMLDOMDocumentFragment : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x3EFAA413, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};

 protected:
  ~IXMLDOMDocumentFragment() = default;
};

// ---- Documents

struct IXMLDOMImplementation : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF8F, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT hasFeature(const char* feature, const char* version, VARIANT_BOOL* has) = 0;

 protected:
  ~IXMLDOMImplementation() = default;
};

struct IXMLDOMParseError : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x3EFAA426, 0x272F, 0x11D2, {0x83, 0x6F, 0x00, 0x00, 0xF8, 0x7A, 0x77, 0x82}};

  virtual HRESULT get_errorCode(long* code) = 0;  // S_OK (0) after a good load
  virtual HRESULT get_reason(BSTR* reason) = 0;
  // Where the fault was found: the line and the column (from 1, the column
  // in characters), the byte offset in the document as parsed (UTF-8), and
  // the text of that line. 0 and empty after a good load, or a failure
  // without a place.
  virtual HRESULT get_line(long* line) = 0;
  virtual HRESULT get_linepos(long* column) = 0;
  virtual HRESULT get_filepos(long* offset) = 0;
  virtual HRESULT get_srcText(BSTR* text) = 0;

 protected:
  ~IXMLDOMParseError() = default;
};

struct IXMLDOMDocument : IXMLDOMNode {
  using BaseInterface = IXMLDOMNode;
  static constexpr IID InterfaceId = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  // S_FALSE with null when the document has no root element.
  virtual HRESULT get_documentElement(IXMLDOMElement** root) = 0;
  virtual HRESULT createElement(const char* name, IXMLDOMElement** element) = 0;
  virtual HRESULT createTextNode(const char* text, IXMLDOMText** node) = 0;
  virtual HRESULT createComment(const char* text, IXMLDOMComment** node) = 0;
  virtual HRESULT createCDATASection(const char* text, IXMLDOMCDATASection** node) = 0;
  virtual HRESULT createProcessingInstruction(const char* target, const char* data,
                                              IXMLDOMProcessingInstruction** node) = 0;
  // Replaces the content with the file's; *loaded is VARIANT_FALSE (and the
  // document empty) when it could not be read or parsed. Loading is synchronous.
  // A path is UTF-8, where U+DC00 to U+DCFF stand for the bytes 0 to 0xFF
  // of a name that is no text of the code page (the wrappers pass names so).
  virtual HRESULT load(const char* path, VARIANT_BOOL* loaded) = 0;
  virtual HRESULT loadXML(const char* xml, VARIANT_BOOL* loaded) = 0;
  // Replaces the file atomically.
  virtual HRESULT save(const char* path) = 0;
  virtual HRESULT get_parseError(IXMLDOMParseError** error) = 0;
  virtual HRESULT get_async(VARIANT_BOOL* async) = 0;
  virtual HRESULT put_async(VARIANT_BOOL async) = 0;
  virtual HRESULT get_preserveWhiteSpace(VARIANT_BOOL* preserve) = 0;
  // Off (the default), a load drops text nodes that hold only white space.
  virtual HRESULT put_preserveWhiteSpace(VARIANT_BOOL preserve) = 0;
  virtual HRESULT get_implementation(IXMLDOMImplementation** implementation) = 0;

 protected:
  ~IXMLDOMDocument() = default;
};

struct IXMLDOMSchemaCollection : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x373984C8, 0xB845, 0x449B, {0x91, 0xE7, 0x45, 0xAC, 0x83, 0x03, 0x6A, 0xDE}};

  virtual HRESULT get_length(long* length) = 0;

 protected:
  ~IXMLDOMSchemaCollection() = default;
};

struct IXMLDOMSchemaCollection2 : IXMLDOMSchemaCollection {
  using BaseInterface = IXMLDOMSchemaCollection;
  static constexpr IID InterfaceId = {0x50EA08B0, 0xDD1B, 0x4664, {0x9A, 0x50, 0xC2, 0xF4, 0x0F, 0x4B, 0xD7, 0x9A}};

  virtual HRESULT validate() = 0;

 protected:
  ~IXMLDOMSchemaCollection2() = default;
};

struct IXMLDOMDocument2 : IXMLDOMDocument {
  using BaseInterface = IXMLDOMDocument;
  static constexpr IID InterfaceId = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  // "SelectionLanguage" takes "XPath" (the only language here); other
  // names give E_FAIL.
  virtual HRESULT setProperty(const char* name, VARIANT value) = 0;
  virtual HRESULT getProperty(const char* name, VARIANT* value) = 0;
  virtual HRESULT get_schemas(VARIANT* schemas) = 0;

 protected:
  ~IXMLDOMDocument2() = default;
};

// ---- Requests and stylesheets, declared for callers' code; no class here
// makes them.

struct IXMLHTTPRequest : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0xED8C108D, 0x4349, 0x11D2, {0x91, 0xA4, 0x00, 0xC0, 0x4F, 0x79, 0x69, 0xE8}};

  virtual HRESULT open(const char* method, const char* url, VARIANT_BOOL async) = 0;
  virtual HRESULT send(VARIANT body) = 0;
  virtual HRESULT abort() = 0;
  virtual HRESULT get_status(long* status) = 0;
  virtual HRESULT get_responseText(BSTR* text) = 0;

 protected:
  ~IXMLHTTPRequest() = default;
};

struct IServerXMLHTTPRequest : IXMLHTTPRequest {
  using BaseInterface = IXMLHTTPRequest;
  static constexpr IID InterfaceId = {0x2E9196BF, 0x13BA, 0x4DD4, {0x91, 0xCA, 0x6C, 0x57, 0x1F, 0x28, 0x14, 0x95}};

  virtual HRESULT setTimeouts(long resolve, long connect, long send, long receive) = 0;

 protected:
  ~IServerXMLHTTPRequest() = default;
};

struct IXSLProcessor : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF92, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT put_input(VARIANT input) = 0;
  virtual HRESULT transform(VARIANT_BOOL* done) = 0;
  virtual HRESULT get_output(VARIANT* output) = 0;

 protected:
  ~IXSLProcessor() = default;
};

struct IXSLTemplate : IUnknown {
  using BaseInterface = IUnknown;
  static constexpr IID InterfaceId = {0x2933BF93, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

  virtual HRESULT putref_stylesheet(IXMLDOMNode* stylesheet) = 0;
  virtual HRESULT createProcessor(IXSLProcessor** processor) = 0;

 protected:
  ~IXSLTemplate() = default;
};

#endif
