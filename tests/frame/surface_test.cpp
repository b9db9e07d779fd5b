// Compile-time checks that the exported surface keeps the signatures callers
// compile against. Each class family adds its block here.
#include <kelmshore/kelmshore.h>

#include <gtest/gtest.h>

#include <type_traits>

namespace {

// Compiles only when the member or function has exactly this signature
// (member pointers never convert to another signature).
template <typename Signature>
constexpr bool Is(Signature) {
  return true;
}

// Free functions.
static_assert(Is<int (*)(char*)>(&GetAppDataPath));
static_assert(Is<int (*)(char*)>(&GetPrgmDataPath));
static_assert(Is<int (*)(char*)>(&GetUsersDocPath));

// The everyday CString members callers use.
static_assert(Is<int (CString::*)() const>(&CString::GetLength));
static_assert(Is<BOOL (CString::*)() const>(&CString::IsEmpty));
static_assert(Is<CString (CString::*)(int) const>(&CString::Left));
static_assert(Is<CString (CString::*)(int, int) const>(&CString::Mid));
static_assert(Is<CString (CString::*)(int) const>(&CString::Right));
static_assert(Is<int (CString::*)(char, int) const>(&CString::Find));
static_assert(Is<int (CString::*)(char) const>(&CString::ReverseFind));
static_assert(Is<int (CString::*)(const char*) const>(&CString::CompareNoCase));
static_assert(Is<CString& (CString::*)()>(&CString::TrimRight));
static_assert(Is<char (CString::*)(int) const>(&CString::GetAt));
static_assert(Is<char* (CString::*)(int)>(&CString::GetBuffer));
static_assert(Is<void (CString::*)(int)>(&CString::ReleaseBuffer));
static_assert(std::is_convertible_v<CString, const char*>);
static_assert(std::is_nothrow_move_constructible_v<CString>);

// Files and exceptions.
static_assert(Is<BOOL (CStdioFile::*)(CString&)>(&CStdioFile::ReadString));
static_assert(Is<void (CStdioFile::*)(LPCTSTR)>(&CStdioFile::WriteString));
static_assert(!std::is_copy_constructible_v<CFile>);
static_assert(std::has_virtual_destructor_v<CException>);
static_assert(std::is_base_of_v<CException, CFileException>);
static_assert(std::is_base_of_v<CException, COleException>);

// Windows types.
static_assert(sizeof(BOOL) == 4 && sizeof(HRESULT) == 4 && sizeof(DWORD) == 4);
static_assert(sizeof(GUID) == 16);
static_assert(MAX_PATH == 260);
static_assert(FAILED(E_FAIL) && SUCCEEDED(S_FALSE));

// XML document base.
static_assert(std::is_copy_constructible_v<XMLProcessor> && std::is_copy_assignable_v<XMLProcessor>);
static_assert(std::has_virtual_destructor_v<XMLProcessor>);
static_assert(Is<int (XMLProcessor::*)(const char*, bool)>(&XMLProcessor::Load));
static_assert(Is<void (XMLProcessor::*)(const char*, bool)>(&XMLProcessor::Save));
static_assert(Is<void (XMLProcessor::*)(const char*)>(&XMLProcessor::StartDocument));
struct XMLProcessorProbe : XMLProcessor {
  static_assert(Is<void (XMLProcessor::*)()>(&XMLProcessorProbe::Init));
  static_assert(Is<CXMLDOMComment (XMLProcessor::*)(const char*)>(&XMLProcessorProbe::CreateComment));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*)>(&XMLProcessorProbe::CreateElement));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, const char*)>(&XMLProcessorProbe::CreateTextElement));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, int)>(&XMLProcessorProbe::CreateTextElementBool));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, float)>(&XMLProcessorProbe::CreateTextElementFloat));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, long)>(&XMLProcessorProbe::CreateTextElementLong));
  static_assert(Is<int (*)(CString, int)>(&XMLProcessorProbe::GetBoolValue));
  static_assert(Is<double (*)(CString, double)>(&XMLProcessorProbe::GetDoubleValue));
  static_assert(Is<long (*)(CString, long)>(&XMLProcessorProbe::GetLongValue));
  static_assert(std::is_same_v<decltype(m_Document), CXMLDOMDocument2>);
  static_assert(std::is_same_v<decltype(m_CurrentElement), CXMLDOMElement>);
};

// The interface wrapper template, for two of its interfaces.
template <typename T>
constexpr bool IsCallingWrapper() {
  using W = CInterfaceCallingWrapper<T>;
  static_assert(std::is_default_constructible_v<W> && std::is_copy_constructible_v<W> && std::is_copy_assignable_v<W>);
  static_assert(std::is_constructible_v<W, T*, int>);
  static_assert(std::has_virtual_destructor_v<W>);
  static_assert(Is<T* (W::*)(T*)>(&W::operator=));
  static_assert(Is<bool (W::*)()>(&W::operator!));
  static_assert(Is<T* (W::*)()>(&W::operator T*));
  static_assert(Is<T* (W::*)()>(&W::operator->));
  static_assert(Is<T& (W::*)()>(&W::operator*));
  static_assert(Is<T** (W::*)()>(&W::operator&));
  static_assert(Is<int (W::*)(T*, int)>(&W::Attach));
  static_assert(Is<long (W::*)(const GUID&, IUnknown*, unsigned long)>(&W::CoCreateInstance));
  static_assert(Is<long (W::*)(const char*, IUnknown*, unsigned long)>(&W::CoCreateInstance));
  static_assert(Is<T* (W::*)()>(&W::CopyTo));
  static_assert(Is<T* (W::*)(int)>(&W::Detach));
  static_assert(Is<T* (W::*)() const>(&W::GetP));
  static_assert(Is<T* (W::*)()>(&W::P));
  return true;
}
static_assert(IsCallingWrapper<IXMLDOMNode>());
static_assert(IsCallingWrapper<IXSLTemplate>());
static_assert(std::is_base_of_v<IXMLDOMNode, IXMLDOMElement> && std::is_base_of_v<IXMLDOMDocument, IXMLDOMDocument2>);
static_assert(std::is_base_of_v<IXMLDOMCharacterData, IXMLDOMText> && std::is_base_of_v<IXMLDOMText, IXMLDOMCDATASection>);

// The wrapper classes, the factory classes and the others.
static_assert(std::is_base_of_v<CInterfaceCallingWrapper<IXMLDOMDocument2>, CXMLDOMDocument2>);
static_assert(std::is_base_of_v<CInterfaceCallingWrapper<IServerXMLHTTPRequest>, CServerXMLHTTPRequest>);
static_assert(sizeof(CXMLDOMElement) == sizeof(CInterfaceCallingWrapper<IXMLDOMElement>));
static_assert(Is<CXMLDOMNode& (CXMLDOMNode::*)(const CXMLDOMNode&)>(&CXMLDOMNode::operator=));
static_assert(Is<CXSLTemplate& (CXSLTemplate::*)(const CXSLTemplate&)>(&CXSLTemplate::operator=));
static_assert(std::has_virtual_destructor_v<CXMLDOMNodeList> && std::has_virtual_destructor_v<CXMLDOMParseError>);
static_assert(Is<CDOMDocument60Class& (CDOMDocument60Class::*)(const CDOMDocument60Class&)>(&CDOMDocument60Class::operator=));
static_assert(Is<CXSLTemplate60Class& (CXSLTemplate60Class::*)(CXSLTemplate60Class&&)>(&CXSLTemplate60Class::operator=));
static_assert(Is<CXMLDOMDocument2 (*)(IUnknown*, unsigned long)>(&CDOMDocument60Class::CreateXMLDOMDocument2));
struct ImplementationProbe : CDispatchInterfaceImplementationWrapper {
  void* GetInterface(REFIID) override { return nullptr; }
};
static_assert(std::is_copy_constructible_v<ImplementationProbe> && std::is_copy_assignable_v<ImplementationProbe>);
static_assert(std::has_virtual_destructor_v<CInterfaceImplementationWrapper>);
static_assert(Is<CInterfaceImplementationWrapper& (CInterfaceImplementationWrapper::*)(const CInterfaceImplementationWrapper&)>(
    &CInterfaceImplementationWrapper::operator=));
static_assert(std::is_base_of_v<CInterfaceImplementationWrapper, CDispatchInterfaceImplementationWrapper>);
static_assert(std::has_virtual_destructor_v<CComException> && std::is_base_of_v<CException, CComException>);
static_assert(!std::is_copy_constructible_v<CComException>);

TEST(SurfaceTest, ChecksAreCompileTime) { SUCCEED(); }

}  // namespace
