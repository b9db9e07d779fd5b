// XMLProcessor: the base of classes that each read and write one kind of
// XML file. Writing is Init, StartDocument, the Create... calls, Save;
// reading is Init, Load, then a walk from the document element.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/xml/dom_wrappers.h>

class KELMSHORE_API XMLProcessor {
 public:
  XMLProcessor();
  // Copies share the document and the current element.
  XMLProcessor(const XMLProcessor& other);
  virtual ~XMLProcessor();
  XMLProcessor& operator=(const XMLProcessor& other);

  // Adds the declaration and the root element, which becomes current.
  virtual void StartDocument(const char* rootName);
  // With relative set, name is taken inside the current directory. Load
  // gives non-zero when the file was read and parsed (0 also when the
  // current directory cannot be read); Save throws CComException*.
  virtual int Load(const char* name, bool relative);
  virtual void Save(const char* name, bool relative);

 protected:
  // A new empty document; a failed creation keeps the old one.
  virtual void Init();
  // The Create... calls append what they make to m_CurrentElement.
  virtual CXMLDOMComment CreateComment(const char* text);
  virtual CXMLDOMElement CreateElement(const char* name);
  // The element ends as the last child of m_CurrentElement, with one text child.
  virtual CXMLDOMElement CreateTextElement(const char* name, const char* text);
  virtual CXMLDOMElement CreateTextElementLong(const char* name, long value);    // "%d"
  virtual CXMLDOMElement CreateTextElementBool(const char* name, int value);     // "TRUE" / "FALSE"
  virtual CXMLDOMElement CreateTextElementFloat(const char* name, float value);  // "%.2f"

  // The text's value when all of it parses, else the default (an empty
  // text parses as 0).
  static int GetBoolValue(CString text, int defaultValue);
  static double GetDoubleValue(CString text, double defaultValue);
  static long GetLongValue(CString text, long defaultValue);

  CXMLDOMDocument2 m_Document;
  CXMLDOMElement m_CurrentElement;
};
