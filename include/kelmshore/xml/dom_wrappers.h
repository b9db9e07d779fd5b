// The DOM wrapper classes: one per interface, each a CInterfaceCallingWrapper
// of it with calls that take and give CString in the active code page.
// A failed call throws CComException* carrying the HRESULT; a call on an
// empty wrapper throws it with E_POINTER.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/xml/calling_wrapper.h>
#include <kelmshore/xml/com_exception.h>

class CXMLDOMNode;
class CXMLDOMNodeList;
class CXMLDOMNamedNodeMap;
class CXMLDOMElement;
class CXMLDOMText;
class CXMLDOMComment;
class CXMLDOMCDATASection;
class CXMLDOMProcessingInstruction;
class CXMLDOMParseError;

// The calls every node wrapper offers (T is IXMLDOMNode or derived from it).
template <class T>
class CXMLDOMNodeCalls : public CInterfaceCallingWrapper<T> {
 public:
  using CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper;
  using CInterfaceCallingWrapper<T>::operator=;

  CString GetNodeName();
  long GetNodeType();  // a DOMNodeType: 1 for an element
  CString GetText();   // the text of the node and its descendants
  void SetText(LPCTSTR text);
  CString GetXml();  // the node serialized (a document with its declaration)
  BOOL HasChildNodes();

  CXMLDOMNodeList GetChildNodes();
  CXMLDOMNamedNodeMap GetAttributes();  // empty for a node that is no element
  CXMLDOMNode GetParentNode();
  CXMLDOMNode GetFirstChild();
  CXMLDOMNode GetLastChild();
  CXMLDOMNode GetPreviousSibling();
  CXMLDOMNode GetNextSibling();

  // The child becomes the last child, moved if it had a parent.
  CXMLDOMNode AppendChild(IXMLDOMNode* child);
  CXMLDOMNode RemoveChild(IXMLDOMNode* child);

  // XPath from this node; when nothing matches, an empty list and an empty wrapper.
  CXMLDOMNodeList SelectNodes(LPCTSTR query);
  CXMLDOMNode SelectSingleNode(LPCTSTR query);
};

template <class T>
class CXMLDOMCharacterDataCalls : public CXMLDOMNodeCalls<T> {
 public:
  using CXMLDOMNodeCalls<T>::CXMLDOMNodeCalls;
  using CXMLDOMNodeCalls<T>::operator=;

  CString GetData();
  void SetData(LPCTSTR data);
  long GetLength();  // UTF-8 bytes (on Windows UTF-16 units, as the SDK's DOM counts)
};

template <class T>
class CXMLDOMDocumentCalls : public CXMLDOMNodeCalls<T> {
 public:
  using CXMLDOMNodeCalls<T>::CXMLDOMNodeCalls;
  using CXMLDOMNodeCalls<T>::operator=;

  CXMLDOMElement GetDocumentElement();  // empty when there is none
  CXMLDOMElement CreateElement(LPCTSTR name);
  CXMLDOMText CreateTextNode(LPCTSTR text);
  CXMLDOMComment CreateComment(LPCTSTR text);
  CXMLDOMCDATASection CreateCDATASection(LPCTSTR text);
  CXMLDOMProcessingInstruction CreateProcessingInstruction(LPCTSTR target, LPCTSTR data);

  // Non-zero when the file was read and parsed; the document is complete on return.
  BOOL Load(LPCTSTR path);
  BOOL Load(const VARIANT& path);
  BOOL LoadXML(LPCTSTR xml);
  // Replaces the file atomically.
  void Save(LPCTSTR path);
  void Save(const VARIANT& path);
  CXMLDOMParseError GetParseError();

  BOOL GetAsync();
  void SetAsync(BOOL async);
  BOOL GetPreserveWhiteSpace();
  void SetPreserveWhiteSpace(BOOL preserve);
};

template <class T>
class CXMLDOMNodeListCalls : public CInterfaceCallingWrapper<T> {
 public:
  using CInterfaceCallingWrapper<T>::CInterfaceCallingWrapper;
  using CInterfaceCallingWrapper<T>::operator=;

  long GetLength();
  CXMLDOMNode GetItem(long index);  // empty out of range
  CXMLDOMNode NextNode();           // the list's own walk: the next node, empty past the last
  void Reset();                     // the walk starts again at the first node
};

// Compiled into the library for the interfaces below.
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMNode>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMElement>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMAttribute>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMCharacterData>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMText>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMComment>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMCDATASection>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMProcessingInstruction>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMDocumentType>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMNotation>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMEntity>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMEntityReference>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMDocumentFragment>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMDocument>;
extern template class KELMSHORE_API CXMLDOMNodeCalls<IXMLDOMDocument2>;
extern template class KELMSHORE_API CXMLDOMCharacterDataCalls<IXMLDOMCharacterData>;
extern template class KELMSHORE_API CXMLDOMCharacterDataCalls<IXMLDOMText>;
extern template class KELMSHORE_API CXMLDOMCharacterDataCalls<IXMLDOMComment>;
extern template class KELMSHORE_API CXMLDOMCharacterDataCalls<IXMLDOMCDATASection>;
extern template class KELMSHORE_API CXMLDOMDocumentCalls<IXMLDOMDocument>;
extern template class KELMSHORE_API CXMLDOMDocumentCalls<IXMLDOMDocument2>;
extern template class KELMSHORE_API CXMLDOMNodeListCalls<IXMLDOMNodeList>;
extern template class KELMSHORE_API CXMLDOMNodeListCalls<IXMLDOMSelection>;

// Constructors, destructor and copy assignment of one wrapper class.
#define KELMSHORE_XML_WRAPPER_SPECIALS(Class, Interface) \
 public:                                                 \
  Class();                                               \
  Class(Interface* pointer, int addRef);                 \
  Class(const Class& other);                             \
  ~Class() override;                                     \
  Class& operator=(const Class& other);                  \
  Interface* operator=(Interface* pointer) { return CInterfaceCallingWrapper<Interface>::operator=(pointer); }

// ---- Nodes

class KELMSHORE_API CXMLDOMNode : public CXMLDOMNodeCalls<IXMLDOMNode> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNode, IXMLDOMNode)
};

class KELMSHORE_API CXMLDOMElement : public CXMLDOMNodeCalls<IXMLDOMElement> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMElement, IXMLDOMElement)
  CString GetTagName();
  CString GetAttribute(LPCTSTR name);  // empty when absent
  BOOL HasAttribute(LPCTSTR name);
  void SetAttribute(LPCTSTR name, LPCTSTR value);
  void RemoveAttribute(LPCTSTR name);
};

class KELMSHORE_API CXMLDOMAttribute : public CXMLDOMNodeCalls<IXMLDOMAttribute> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMAttribute, IXMLDOMAttribute)
  CString GetName();
  CString GetValue();
  void SetValue(LPCTSTR value);
};

class KELMSHORE_API CXMLDOMCharacterData : public CXMLDOMCharacterDataCalls<IXMLDOMCharacterData> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMCharacterData, IXMLDOMCharacterData)
};

class KELMSHORE_API CXMLDOMText : public CXMLDOMCharacterDataCalls<IXMLDOMText> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMText, IXMLDOMText)
};

class KELMSHORE_API CXMLDOMComment : public CXMLDOMCharacterDataCalls<IXMLDOMComment> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMComment, IXMLDOMComment)
};

class KELMSHORE_API CXMLDOMCDATASection : public CXMLDOMCharacterDataCalls<IXMLDOMCDATASection> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMCDATASection, IXMLDOMCDATASection)
};

class KELMSHORE_API CXMLDOMProcessingInstruction : public CXMLDOMNodeCalls<IXMLDOMProcessingInstruction> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMProcessingInstruction, IXMLDOMProcessingInstruction)
  CString GetTarget();
  CString GetData();
  void SetData(LPCTSTR data);
};

class KELMSHORE_API CXMLDOMDocumentType : public CXMLDOMNodeCalls<IXMLDOMDocumentType> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocumentType, IXMLDOMDocumentType)
};

class KELMSHORE_API CXMLDOMNotation : public CXMLDOMNodeCalls<IXMLDOMNotation> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNotation, IXMLDOMNotation)
};

class KELMSHORE_API CXMLDOMEntity : public CXMLDOMNodeCalls<IXMLDOMEntity> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMEntity, IXMLDOMEntity)
};

class KELMSHORE_API CXMLDOMEntityReference : public CXMLDOMNodeCalls<IXMLDOMEntityReference> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMEntityReference, IXMLDOMEntityReference)
};

class KELMSHORE_API CXMLDOMDocumentFragment : public CXMLDOMNodeCalls<IXMLDOMDocumentFragment> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocumentFragment, IXMLDOMDocumentFragment)
};

// ---- Lists

class KELMSHORE_API CXMLDOMNodeList : public CXMLDOMNodeListCalls<IXMLDOMNodeList> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNodeList, IXMLDOMNodeList)
};

class KELMSHORE_API CXMLDOMSelection : public CXMLDOMNodeListCalls<IXMLDOMSelection> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSelection, IXMLDOMSelection)
  CString GetExpr();
};

class KELMSHORE_API CXMLDOMNamedNodeMap : public CInterfaceCallingWrapper<IXMLDOMNamedNodeMap> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMNamedNodeMap, IXMLDOMNamedNodeMap)
  long GetLength();
  CXMLDOMNode GetItem(long index);         // empty out of range
  CXMLDOMNode GetNamedItem(LPCTSTR name);  // empty when absent
};

// ---- Documents

class KELMSHORE_API CXMLDOMDocument : public CXMLDOMDocumentCalls<IXMLDOMDocument> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocument, IXMLDOMDocument)
};

class KELMSHORE_API CXMLDOMDocument2 : public CXMLDOMDocumentCalls<IXMLDOMDocument2> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMDocument2, IXMLDOMDocument2)
  // "SelectionLanguage" takes "XPath".
  void SetProperty(LPCTSTR name, const VARIANT& value);
  void SetProperty(LPCTSTR name, LPCTSTR value);
  CString GetProperty(LPCTSTR name);
};

class KELMSHORE_API CXMLDOMImplementation : public CInterfaceCallingWrapper<IXMLDOMImplementation> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMImplementation, IXMLDOMImplementation)
};

class KELMSHORE_API CXMLDOMParseError : public CInterfaceCallingWrapper<IXMLDOMParseError> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMParseError, IXMLDOMParseError)
  long GetErrorCode();  // 0 after a good load
  CString GetReason();
  long GetLine();        // from 1; 0 when the failure has no place
  long GetLinepos();     // the column, from 1, in characters
  long GetFilepos();     // the byte offset in the document as parsed
  CString GetSrcText();  // the text of the line
};

class KELMSHORE_API CXMLDOMSchemaCollection : public CInterfaceCallingWrapper<IXMLDOMSchemaCollection> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSchemaCollection, IXMLDOMSchemaCollection)
};

class KELMSHORE_API CXMLDOMSchemaCollection2 : public CInterfaceCallingWrapper<IXMLDOMSchemaCollection2> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLDOMSchemaCollection2, IXMLDOMSchemaCollection2)
};

// ---- Requests and stylesheets

class KELMSHORE_API CXMLHTTPRequest : public CInterfaceCallingWrapper<IXMLHTTPRequest> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXMLHTTPRequest, IXMLHTTPRequest)
};

class KELMSHORE_API CServerXMLHTTPRequest : public CInterfaceCallingWrapper<IServerXMLHTTPRequest> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CServerXMLHTTPRequest, IServerXMLHTTPRequest)
};

class KELMSHORE_API CXSLProcessor : public CInterfaceCallingWrapper<IXSLProcessor> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXSLProcessor, IXSLProcessor)
};

class KELMSHORE_API CXSLTemplate : public CInterfaceCallingWrapper<IXSLTemplate> {
  KELMSHORE_XML_WRAPPER_SPECIALS(CXSLTemplate, IXSLTemplate)
};

#undef KELMSHORE_XML_WRAPPER_SPECIALS
