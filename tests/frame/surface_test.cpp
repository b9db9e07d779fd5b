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
  // The argument does the checking, not the result. Signature is given explicitly, so the
  // function's address must convert to it before the call compiles. An overloaded name is resolved
  // to the one overload that fits, and a mismatch is reported as a failed call, not as a false
  // assertion.
  return true;
}

// Free functions.
static_assert(Is<int (*)(char*)>(&GetAppDataPath));
// The folder functions receive a bare char* and no length, so the caller has to supply the room.
// They can also be looked up by name at run time and cast, as the module test does, where no
// compiler compares the types.
static_assert(Is<int (*)(char*)>(&GetPrgmDataPath));
static_assert(Is<int (*)(char*)>(&GetUsersDocPath));

// Registry reader and companion detection: a copyable object with nothing
// in it but its virtual destructor.
static_assert(Is<int (*)()>(&GetInstalledLindqvartGen));
static_assert(Is<int (*)(CString, int*)>(&GetVersionFromString));
// Const belongs to a member function's type. Making one of these methods const would leave
// ordinary calls compiling but fail here.
static_assert(Is<int (VX_Registry::*)(const CString&)>(&VX_Registry::CheckFileExists));
static_assert(Is<CString (VX_Registry::*)(CString, int, int)>(&VX_Registry::EnumReg));
static_assert(Is<CString (VX_Registry::*)(CString, CString, int)>(&VX_Registry::GetRegPath));
static_assert(Is<VX_Registry& (VX_Registry::*)(const VX_Registry&)>(&VX_Registry::operator=));
static_assert(std::is_default_constructible_v<VX_Registry>);
static_assert(std::is_copy_constructible_v<VX_Registry> && std::is_copy_assignable_v<VX_Registry>);
static_assert(std::has_virtual_destructor_v<VX_Registry>);
// The one pointer is the virtual table's. On a 64-bit build an added int field would take the size
// from 8 to 16 with padding, and callers compiled against the old size would reserve too little.
static_assert(sizeof(VX_Registry) == sizeof(void*));

// The everyday CString members callers use.
static_assert(Is<int (CString::*)() const>(&CString::GetLength));
// BOOL is a 4-byte integer type, so returning bool instead would fail here although most calls
// would still compile.
static_assert(Is<BOOL (CString::*)() const>(&CString::IsEmpty));
static_assert(Is<CString (CString::*)(int) const>(&CString::Left));
static_assert(Is<CString (CString::*)(int, int) const>(&CString::Mid));
static_assert(Is<CString (CString::*)(int) const>(&CString::Right));
// The pointer type picks one Find by its parameters, so further overloads do not disturb this
// line. Default arguments are not part of a function's type: whether a call may leave out the int
// is not checked.
static_assert(Is<int (CString::*)(char, int) const>(&CString::Find));
static_assert(Is<int (CString::*)(char) const>(&CString::ReverseFind));
static_assert(Is<int (CString::*)(const char*) const>(&CString::CompareNoCase));
static_assert(Is<CString& (CString::*)()>(&CString::TrimRight));
static_assert(Is<char (CString::*)(int) const>(&CString::GetAt));
static_assert(Is<char* (CString::*)(int)>(&CString::GetBuffer));
static_assert(Is<void (CString::*)(int)>(&CString::ReleaseBuffer));
// Holds only for an implicit conversion. An explicit operator would fail here and would break
// calls such as DeleteFileA(log) in the SDK program, which passes a CString where a C string is
// expected.
static_assert(std::is_convertible_v<CString, const char*>);
// When std::vector grows, it moves copyable elements only if their move cannot throw, and copies
// them otherwise. Losing noexcept would therefore cost speed without any compile error elsewhere.
static_assert(std::is_nothrow_move_constructible_v<CString>);

// Files and exceptions.
static_assert(Is<BOOL (CStdioFile::*)(CString&)>(&CStdioFile::ReadString));
static_assert(Is<void (CStdioFile::*)(LPCTSTR)>(&CStdioFile::WriteString));
static_assert(!std::is_copy_constructible_v<CFile>);
// With a virtual destructor, deleting a derived exception through a CException pointer runs the
// derived destructor too.
static_assert(std::has_virtual_destructor_v<CException>);
// A handler for CException* also catches a pointer to a class publicly derived from it. The trait
// holds for a private base as well, so it does not prove that conversion by itself.
static_assert(std::is_base_of_v<CException, CFileException>);
static_assert(std::is_base_of_v<CException, COleException>);

// Text log file.
static_assert(std::is_default_constructible_v<CLogFile>);
static_assert(std::has_virtual_destructor_v<CLogFile>);
static_assert(!std::is_copy_constructible_v<CLogFile> && !std::is_copy_assignable_v<CLogFile>);
static_assert(Is<void (CLogFile::*)(CString)>(&CLogFile::SetFileName));
static_assert(Is<int (CLogFile::*)(CString)>(&CLogFile::OpenFile));
static_assert(Is<int (CLogFile::*)()>(&CLogFile::OpenFile1));
static_assert(Is<void (CLogFile::*)()>(&CLogFile::CloseFile));
static_assert(Is<int (CLogFile::*)(CString, CLogFile::MsgType)>(&CLogFile::WriteLog));
static_assert(Is<int (CLogFile::*)(CString)>(&CLogFile::WriteString));
static_assert(Is<int (CLogFile::*)()>(&CLogFile::WriteBlankLine));
// The numbers are compiled into callers. A new enumerator placed before these two would leave
// WriteLog's signature intact yet shift both values.
static_assert(CLogFile::MsgWarning == 0 && CLogFile::MsgError == 1);

// Recent models list.
using RecentModelArray = CArray<CRecentModelEntry, CRecentModelEntry>;
static_assert(std::is_default_constructible_v<CMRUModel> && std::is_copy_constructible_v<CMRUModel>);
static_assert(std::has_virtual_destructor_v<CMRUModel>);
static_assert(Is<CMRUModel& (CMRUModel::*)(const CMRUModel&)>(&CMRUModel::operator=));
static_assert(Is<CString (CMRUModel::*)()>(&CMRUModel::GetFileName));
// This one returns bool, while CString::IsEmpty returns BOOL; the two types are not
// interchangeable in these checks.
static_assert(Is<bool (CMRUModel::*)(CString)>(&CMRUModel::IsPresentAndCheckedInMRUList));
static_assert(Is<int (CMRUModel::*)(RecentModelArray&)>(&CMRUModel::LoadFile));
static_assert(Is<void (CMRUModel::*)(RecentModelArray&)>(&CMRUModel::SaveFile));
static_assert(Is<void (CMRUModel::*)(CString, RecentModelArray&)>(&CMRUModel::RemoveFromList));
static_assert(Is<void (CMRUModel::*)(CString)>(&CMRUModel::RemoveFromMRUList));
static_assert(Is<void (CMRUModel::*)(CString, RecentModelArray&)>(&CMRUModel::ReorderMRUList));
// The second parameter is long, which is 8 bytes on 64-bit Linux and 4 on Windows. The contention
// test passes 8 * 50 * 2 = 800 through it.
static_assert(Is<void (CMRUModel::*)(int, long)>(&CMRUModel::SetParameters));
static_assert(Is<void (CMRUModel::*)(CString)>(&CMRUModel::UpdateMRUList));

// Recent model entry: a value class with public fields, moves that copy.
static_assert(std::is_default_constructible_v<CRecentModelEntry>);
// The trait accepts an explicit constructor too, so it does not promise that a CString converts to
// an entry by itself.
static_assert(std::is_constructible_v<CRecentModelEntry, CString>);
static_assert(std::is_copy_constructible_v<CRecentModelEntry> && std::is_move_constructible_v<CRecentModelEntry>);
static_assert(!std::has_virtual_destructor_v<CRecentModelEntry>);
static_assert(Is<CRecentModelEntry& (CRecentModelEntry::*)(const CRecentModelEntry&)>(&CRecentModelEntry::operator=));
// Copy and move assignment share one name; each line's parameter type selects its own overload, so
// both must exist.
static_assert(Is<CRecentModelEntry& (CRecentModelEntry::*)(CRecentModelEntry&&)>(&CRecentModelEntry::operator=));
static_assert(Is<CString (CRecentModelEntry::*)(CString)>(&CRecentModelEntry::TruncatePath));
static_assert(Is<void (CRecentModelEntry::*)()>(&CRecentModelEntry::UpdateModelName));
// A pointer to a data member fixes the field's type and shows that it is public and not static,
// since the address of a static member is an ordinary pointer. The order of the fields is not
// checked.
static_assert(Is<CString CRecentModelEntry::*>(&CRecentModelEntry::m_strFolder));
static_assert(Is<CString CRecentModelEntry::*>(&CRecentModelEntry::m_strTitle));
static_assert(Is<CString CRecentModelEntry::*>(&CRecentModelEntry::m_strModelName));
static_assert(Is<CString CRecentModelEntry::*>(&CRecentModelEntry::m_strPath));
static_assert(Is<CString CRecentModelEntry::*>(&CRecentModelEntry::m_strFileName));
static_assert(Is<bool CRecentModelEntry::*>(&CRecentModelEntry::m_bChecked));

// Windows types.
static_assert(sizeof(BOOL) == 4 && sizeof(HRESULT) == 4 && sizeof(DWORD) == 4);
static_assert(sizeof(GUID) == 16);
// Callers size their folder buffers with this constant, and the module test writes 260 out as a
// literal.
static_assert(MAX_PATH == 260);
// The macros test the sign. S_FALSE is 1 and so counts as success; E_FAIL is 0x80004005, which is
// negative only in a signed 32-bit type.
static_assert(FAILED(E_FAIL) && SUCCEEDED(S_FALSE));

// XML document base.
static_assert(std::is_copy_constructible_v<XMLProcessor> && std::is_copy_assignable_v<XMLProcessor>);
static_assert(std::has_virtual_destructor_v<XMLProcessor>);
static_assert(Is<int (XMLProcessor::*)(const char*, bool)>(&XMLProcessor::Load));
static_assert(Is<void (XMLProcessor::*)(const char*, bool)>(&XMLProcessor::Save));
static_assert(Is<void (XMLProcessor::*)(const char*)>(&XMLProcessor::StartDocument));
// Protected members can be named only through a derived class, so this struct exists for its
// access and is never instantiated. The pointers still have type XMLProcessor::*, because that
// depends on where a member is declared.
struct XMLProcessorProbe : XMLProcessor {
  static_assert(Is<void (XMLProcessor::*)()>(&XMLProcessorProbe::Init));
  static_assert(Is<CXMLDOMComment (XMLProcessor::*)(const char*)>(&XMLProcessorProbe::CreateComment));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*)>(&XMLProcessorProbe::CreateElement));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, const char*)>(&XMLProcessorProbe::CreateTextElement));
  // The flag travels as an int, so an argument of 2 arrives as 2 and is not reduced to true.
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, int)>(&XMLProcessorProbe::CreateTextElementBool));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, float)>(&XMLProcessorProbe::CreateTextElementFloat));
  static_assert(Is<CXMLDOMElement (XMLProcessor::*)(const char*, long)>(&XMLProcessorProbe::CreateTextElementLong));
  // An ordinary function pointer type fits only a static member, so these three must stay callable
  // without an object.
  static_assert(Is<int (*)(CString, int)>(&XMLProcessorProbe::GetBoolValue));
  static_assert(Is<double (*)(CString, double)>(&XMLProcessorProbe::GetDoubleValue));
  static_assert(Is<long (*)(CString, long)>(&XMLProcessorProbe::GetLongValue));
  // Derived classes use this field directly, which makes its exact type part of what they compile
  // against.
  static_assert(std::is_same_v<decltype(m_Document), CXMLDOMDocument2>);
  static_assert(std::is_same_v<decltype(m_CurrentElement), CXMLDOMElement>);
};

// The processing logger: assignment only, and every hook a derived logger replaces.
static_assert(std::is_base_of_v<XMLProcessor, XMLLogger> && std::has_virtual_destructor_v<XMLLogger>);
// A logger can be built and then assigned from another, but not passed or returned as a copy of an
// existing one. XMLProcessor, its base, allows both.
static_assert(std::is_default_constructible_v<XMLLogger> && !std::is_copy_constructible_v<XMLLogger> &&
              std::is_copy_assignable_v<XMLLogger>);
static_assert(Is<XMLLogger& (XMLLogger::*)(const XMLLogger&)>(&XMLLogger::operator=));
static_assert(Is<int (XMLLogger::*)(CString, int, int)>(&XMLLogger::AddLog));
static_assert(Is<int (XMLLogger::*)(CString)>(&XMLLogger::AddModelNode));
static_assert(Is<void (XMLLogger::*)()>(&XMLLogger::ClearDocument));
static_assert(Is<int (XMLLogger::*)()>(&XMLLogger::LoadLogs));
static_assert(Is<int (XMLLogger::*)()>(&XMLLogger::SaveLogs));
static_assert(Is<int (XMLLogger::*)(CString)>(&XMLLogger::SetModelName));
static_assert(Is<void (XMLLogger::*)(int)>(&XMLLogger::SetModelStatus));
// A member inherited from XMLProcessor would pass as well, since a pointer to a base member
// converts to one of the derived class. The line fixes the signature but does not prove that the
// logger has its own version.
static_assert(Is<void (XMLLogger::*)(const char*)>(&XMLLogger::StartDocument));
// Named through XMLLogger itself, outside any derived class, so this also requires the function to
// be public.
static_assert(Is<int (*)(CString, const char*)>(&XMLLogger::CompareName));
struct XMLLoggerProbe : XMLLogger {
  static_assert(Is<CString (XMLLogger::*)()>(&XMLLoggerProbe::GetXMLFileName));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMElement&)>(&XMLLoggerProbe::CreateDocumentElement));
  // Virtual is not part of a member pointer's type: a hook that lost it would still pass these
  // lines, but a derived logger's replacement would no longer be called through the base.
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogError*)>(&XMLLoggerProbe::CreateErrorNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogErrors*)>(&XMLLoggerProbe::CreateErrorsNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogModel*)>(&XMLLoggerProbe::CreateModelNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogModels*)>(&XMLLoggerProbe::CreateModelsNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMElement&)>(&XMLLoggerProbe::ReadDocumentElement));
  // The read hooks for errors take a reference where the create hooks take a pointer. A derived
  // logger must repeat this exactly, because a function with CLogError* would hide the hook
  // instead of overriding it.
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogError&)>(&XMLLoggerProbe::ReadErrorNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&, CLogErrors&)>(&XMLLoggerProbe::ReadErrorsNode));
  // Unlike ReadErrorNode, this hook gets no record to fill, only the node.
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::ReadModelNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::ReadModelsNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMElement&)>(&XMLLoggerProbe::UpdateDocumentElement));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::UpdateErrorNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::UpdateErrorsNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::UpdateModelNode));
  static_assert(Is<int (XMLLogger::*)(CXMLDOMNode&)>(&XMLLoggerProbe::UpdateModelsNode));
  static_assert(std::is_same_v<decltype(m_strXMLFileName), CString>);
  static_assert(std::is_same_v<decltype(m_Models), CLogModels>);
};

// The interface wrapper template, for two of its interfaces.
template <typename T>
constexpr bool IsCallingWrapper() {
  using W = CInterfaceCallingWrapper<T>;
  // These checks depend on T, so they run only when the template is instantiated for a concrete
  // interface.
  static_assert(std::is_default_constructible_v<W> && std::is_copy_constructible_v<W> && std::is_copy_assignable_v<W>);
  static_assert(std::is_constructible_v<W, T*, int>);
  static_assert(std::has_virtual_destructor_v<W>);
  // Assigning a raw pointer yields the raw pointer, not the wrapper, which matters when
  // assignments are chained.
  static_assert(Is<T* (W::*)(T*)>(&W::operator=));
  static_assert(Is<bool (W::*)()>(&W::operator!));
  static_assert(Is<T* (W::*)()>(&W::operator T*));
  static_assert(Is<T* (W::*)()>(&W::operator->));
  static_assert(Is<T& (W::*)()>(&W::operator*));
  // Taking a wrapper's address with & gives a T**, the form COM out-parameters expect. Code that
  // needs the wrapper's own address must use std::addressof.
  static_assert(Is<T** (W::*)()>(&W::operator&));
  static_assert(Is<int (W::*)(T*, int)>(&W::Attach));
  // The result is long, not HRESULT, and on 64-bit Linux the two differ in size. The next line's
  // overload takes a name instead of a GUID, as in the SDK program's call with a string.
  static_assert(Is<long (W::*)(const GUID&, IUnknown*, unsigned long)>(&W::CoCreateInstance));
  static_assert(Is<long (W::*)(const char*, IUnknown*, unsigned long)>(&W::CoCreateInstance));
  static_assert(Is<T* (W::*)()>(&W::CopyTo));
  static_assert(Is<T* (W::*)(int)>(&W::Detach));
  // Of the member functions listed here, only this one can be called on a const wrapper.
  static_assert(Is<T* (W::*)() const>(&W::GetP));
  static_assert(Is<T* (W::*)()>(&W::P));
  return true;
}
// Using the result in a static_assert forces the instantiation, and with it every check in the
// body.
static_assert(IsCallingWrapper<IXMLDOMNode>());
static_assert(IsCallingWrapper<IXSLTemplate>());
// The inheritance lets an element pointer stand where a node pointer is expected. In COM it also
// fixes the table layout, since the base interface's methods come first.
static_assert(std::is_base_of_v<IXMLDOMNode, IXMLDOMElement> && std::is_base_of_v<IXMLDOMDocument, IXMLDOMDocument2>);
static_assert(std::is_base_of_v<IXMLDOMCharacterData, IXMLDOMText> &&
              std::is_base_of_v<IXMLDOMText, IXMLDOMCDATASection>);

// The wrapper classes, the factory classes and the others.
static_assert(std::is_base_of_v<CInterfaceCallingWrapper<IXMLDOMDocument2>, CXMLDOMDocument2>);
static_assert(std::is_base_of_v<CInterfaceCallingWrapper<IServerXMLHTTPRequest>, CServerXMLHTTPRequest>);
// Equal sizes show that the element class adds no data to the template it derives from.
static_assert(sizeof(CXMLDOMElement) == sizeof(CInterfaceCallingWrapper<IXMLDOMElement>));
static_assert(Is<CXMLDOMNode& (CXMLDOMNode::*)(const CXMLDOMNode&)>(&CXMLDOMNode::operator=));
static_assert(Is<CXSLTemplate& (CXSLTemplate::*)(const CXSLTemplate&)>(&CXSLTemplate::operator=));
static_assert(std::has_virtual_destructor_v<CXMLDOMNodeList> && std::has_virtual_destructor_v<CXMLDOMParseError>);
static_assert(
    Is<CDOMDocument60Class& (CDOMDocument60Class::*)(const CDOMDocument60Class&)>(&CDOMDocument60Class::operator=));
static_assert(
    Is<CXSLTemplate60Class& (CXSLTemplate60Class::*)(CXSLTemplate60Class&&)>(&CXSLTemplate60Class::operator=));
// The function is static and returns the wrapper by value, so no factory object is needed to make
// a document.
static_assert(Is<CXMLDOMDocument2 (*)(IUnknown*, unsigned long)>(&CDOMDocument60Class::CreateXMLDOMDocument2));
// The copy traits are false for an abstract class, so they are asked of a concrete one. The
// override keyword also makes the compiler confirm that a base declares GetInterface as virtual
// with this signature.
struct ImplementationProbe : CDispatchInterfaceImplementationWrapper {
  void* GetInterface(REFIID) override { return nullptr; }
};
static_assert(std::is_copy_constructible_v<ImplementationProbe> && std::is_copy_assignable_v<ImplementationProbe>);
static_assert(std::has_virtual_destructor_v<CInterfaceImplementationWrapper>);
static_assert(
    Is<CInterfaceImplementationWrapper& (CInterfaceImplementationWrapper::*)(const CInterfaceImplementationWrapper&)>(
        &CInterfaceImplementationWrapper::operator=));
static_assert(std::is_base_of_v<CInterfaceImplementationWrapper, CDispatchInterfaceImplementationWrapper>);
static_assert(std::has_virtual_destructor_v<CComException> && std::is_base_of_v<CException, CComException>);
// A handler cannot take this exception by value. The refused-save test catches a pointer and calls
// Delete on it.
static_assert(!std::is_copy_constructible_v<CComException>);
// Log records: value classes without virtual functions.
static_assert(std::is_default_constructible_v<CLogError> && std::is_copy_constructible_v<CLogError> &&
              std::is_move_constructible_v<CLogError> && std::is_copy_assignable_v<CLogError> &&
              std::is_move_assignable_v<CLogError> && !std::is_polymorphic_v<CLogError>);
static_assert(Is<CLogError& (CLogError::*)(const CLogError&)>(&CLogError::operator=));
static_assert(Is<CLogError& (CLogError::*)(CLogError&&)>(&CLogError::operator=));
// A class holding a CLogErrors gets no usable implicit copy constructor; its own must
// default-construct the member and then assign.
static_assert(std::is_default_constructible_v<CLogErrors> && !std::is_copy_constructible_v<CLogErrors> &&
              std::is_copy_assignable_v<CLogErrors> && !std::is_polymorphic_v<CLogErrors>);
static_assert(Is<CLogErrors& (CLogErrors::*)(const CLogErrors&)>(&CLogErrors::operator=));
static_assert(std::is_copy_constructible_v<CLogModel> && !std::is_polymorphic_v<CLogModel>);
static_assert(Is<CLogModel& (CLogModel::*)(const CLogModel&)>(&CLogModel::operator=));
static_assert(std::is_default_constructible_v<CLogModels> && !std::is_copy_constructible_v<CLogModels> &&
              !std::is_polymorphic_v<CLogModels>);
static_assert(Is<CLogModels& (CLogModels::*)(const CLogModels&)>(&CLogModels::operator=));
static_assert(std::is_same_v<decltype(CLogError::m_nType), int> && std::is_same_v<decltype(CLogModel::m_nStatus), int>);
// The second template argument is the type CList's methods take their elements by. Here it is the
// record itself, not a reference, so adding one copies it, which needs the copy operations
// required above.
static_assert(std::is_same_v<decltype(CLogErrors::m_List), CList<CLogError, CLogError>>);
static_assert(std::is_same_v<decltype(CLogModels::m_List), CList<CLogModel, CLogModel>>);

// Nothing is left to test at run time: a failed check stops the build, so this case only gives the
// runner something to report.
TEST(SurfaceTest, ChecksAreCompileTime) { SUCCEED(); }

}  // namespace
