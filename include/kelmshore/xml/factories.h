// The factory classes of the DOM's creatable classes. They hold no data;
// the two document classes create documents through the COM factory.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/xml/dom_wrappers.h>

// Throws CComException* when the creation fails.
class KELMSHORE_API CDOMDocument60Class {
 public:
  CDOMDocument60Class& operator=(const CDOMDocument60Class& other);
  CDOMDocument60Class& operator=(CDOMDocument60Class&& other);
  static const CLSID& GetClassId();
  static CXMLDOMDocument CreateXMLDOMDocument(IUnknown* outer = nullptr, unsigned long context = CLSCTX_ALL);
  static CXMLDOMDocument2 CreateXMLDOMDocument2(IUnknown* outer = nullptr, unsigned long context = CLSCTX_ALL);
};

class KELMSHORE_API CFreeThreadedDOMDocument60Class {
 public:
  CFreeThreadedDOMDocument60Class& operator=(const CFreeThreadedDOMDocument60Class& other);
  CFreeThreadedDOMDocument60Class& operator=(CFreeThreadedDOMDocument60Class&& other);
  static const CLSID& GetClassId();
  static CXMLDOMDocument CreateXMLDOMDocument(IUnknown* outer = nullptr, unsigned long context = CLSCTX_ALL);
  static CXMLDOMDocument2 CreateXMLDOMDocument2(IUnknown* outer = nullptr, unsigned long context = CLSCTX_ALL);
};

// Known by class id only: the COM factory here cannot create them.
class KELMSHORE_API CServerXMLHTTP60Class {
 public:
  CServerXMLHTTP60Class& operator=(const CServerXMLHTTP60Class& other);
  CServerXMLHTTP60Class& operator=(CServerXMLHTTP60Class&& other);
  static const CLSID& GetClassId();
};

class KELMSHORE_API CXMLHTTP60Class {
 public:
  CXMLHTTP60Class& operator=(const CXMLHTTP60Class& other);
  CXMLHTTP60Class& operator=(CXMLHTTP60Class&& other);
  static const CLSID& GetClassId();
};

class KELMSHORE_API CXMLSchemaCache60Class {
 public:
  CXMLSchemaCache60Class& operator=(const CXMLSchemaCache60Class& other);
  CXMLSchemaCache60Class& operator=(CXMLSchemaCache60Class&& other);
  static const CLSID& GetClassId();
};

class KELMSHORE_API CXSLTemplate60Class {
 public:
  CXSLTemplate60Class& operator=(const CXSLTemplate60Class& other);
  CXSLTemplate60Class& operator=(CXSLTemplate60Class&& other);
  static const CLSID& GetClassId();
};
