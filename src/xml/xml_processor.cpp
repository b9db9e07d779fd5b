#include <kelmshore/xml/xml_processor.h>

#include <kelmshore/xml/factories.h>

#include "platform/current_directory.h"
#include "platform/path.h"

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

// Appends child under parent as the wrappers' AppendChild does, without
// making a wrapper of the result that nobody looks at: the hot path.
template <class Parent>
void Append(Parent& parent, IXMLDOMNode* child) {
  if (!parent) AfxThrowComException(E_POINTER);
  const HRESULT hr = parent->appendChild(child, nullptr);
  if (FAILED(hr)) AfxThrowComException(hr);
}

}  // namespace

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
    m_Document = CDOMDocument60Class::CreateXMLDOMDocument2(nullptr, CLSCTX_ALL);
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
  CXMLDOMElement element = m_Document.CreateElement(name);
  Append(m_CurrentElement, element);
  return element;
}

CXMLDOMElement XMLProcessor::CreateTextElement(const char* name, const char* text) {
  CXMLDOMElement element = CreateElement(name);
  Append(element, m_Document.CreateTextNode(text));
  // Moved, whichever parent CreateElement gave it.
  Append(m_CurrentElement, element);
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
