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

// Registry reader and companion detection: a copyable object with nothing
// in it but its virtual destructor.
static_assert(Is<int (*)()>(&GetInstalledLindqvartGen));
static_assert(Is<int (*)(CString, int*)>(&GetVersionFromString));
static_assert(Is<int (VX_Registry::*)(const CString&)>(&VX_Registry::CheckFileExists));
static_assert(Is<CString (VX_Registry::*)(CString, int, int)>(&VX_Registry::EnumReg));
static_assert(Is<CString (VX_Registry::*)(CString, CString, int)>(&VX_Registry::GetRegPath));
static_assert(Is<VX_Registry& (VX_Registry::*)(const VX_Registry&)>(&VX_Registry::operator=));
static_assert(std::is_default_constructible_v<VX_Registry>);
static_assert(std::is_copy_constructible_v<VX_Registry> && std::is_copy_assignable_v<VX_Registry>);
static_assert(std::has_virtual_destructor_v<VX_Registry>);
static_assert(sizeof(VX_Registry) == sizeof(void*));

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

// Log records: value classes without virtual functions.
static_assert(std::is_default_constructible_v<CLogError> && std::is_copy_constructible_v<CLogError> &&
              std::is_move_constructible_v<CLogError> && std::is_copy_assignable_v<CLogError> &&
              std::is_move_assignable_v<CLogError> && !std::is_polymorphic_v<CLogError>);
static_assert(Is<CLogError& (CLogError::*)(const CLogError&)>(&CLogError::operator=));
static_assert(Is<CLogError& (CLogError::*)(CLogError&&)>(&CLogError::operator=));
static_assert(std::is_default_constructible_v<CLogErrors> && !std::is_copy_constructible_v<CLogErrors> &&
              std::is_copy_assignable_v<CLogErrors> && !std::is_polymorphic_v<CLogErrors>);
static_assert(Is<CLogErrors& (CLogErrors::*)(const CLogErrors&)>(&CLogErrors::operator=));
static_assert(std::is_copy_constructible_v<CLogModel> && !std::is_polymorphic_v<CLogModel>);
static_assert(Is<CLogModel& (CLogModel::*)(const CLogModel&)>(&CLogModel::operator=));
static_assert(std::is_default_constructible_v<CLogModels> && !std::is_copy_constructible_v<CLogModels> &&
              !std::is_polymorphic_v<CLogModels>);
static_assert(Is<CLogModels& (CLogModels::*)(const CLogModels&)>(&CLogModels::operator=));
static_assert(std::is_same_v<decltype(CLogError::m_nType), int> && std::is_same_v<decltype(CLogModel::m_nStatus), int>);
static_assert(std::is_same_v<decltype(CLogErrors::m_List), CList<CLogError, CLogError>>);
static_assert(std::is_same_v<decltype(CLogModels::m_List), CList<CLogModel, CLogModel>>);

TEST(SurfaceTest, ChecksAreCompileTime) { SUCCEED(); }

}  // namespace
