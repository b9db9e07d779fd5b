// The COM basics the XML interfaces are declared with: IUnknown, BSTR and
// VARIANT. On Windows they are the SDK's own, as every program there sees
// them (BSTR is UTF-16, from oleaut32); elsewhere they are declared here and
// strings cross the interfaces as UTF-8. The wrapper classes convert them to
// and from the active code page.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/class_context.h>
#include <kelmshore/platform/types.h>

#if defined(_WIN32)
#include <ole2.h>
#else

// A null-terminated UTF-8 string made by SysAllocString, freed by SysFreeString.
typedef char* BSTR;

KELMSHORE_API BSTR SysAllocString(const char* utf8);
KELMSHORE_API BSTR SysAllocStringLen(const char* utf8, UINT length);
KELMSHORE_API void SysFreeString(BSTR text);  // null is allowed
KELMSHORE_API UINT SysStringLen(BSTR text);   // bytes, without the terminator

typedef short VARIANT_BOOL;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

typedef unsigned short VARTYPE;
enum VARENUM { VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_BOOL = 11 };

// A tagged value; a VT_BSTR one owns its string once VariantClear is its
// owner's duty (as in COM: whoever fills an out-parameter hands it over).
struct VARIANT {
  VARTYPE vt;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
  };
};

KELMSHORE_API void VariantInit(VARIANT* value);
KELMSHORE_API HRESULT VariantClear(VARIANT* value);

#ifndef CLASS_E_NOAGGREGATION  // the SDK's result codes have it on Windows
#define CLASS_E_NOAGGREGATION (static_cast<HRESULT>(0x80040110L))
#endif

// The root of every interface. Release returns the new count; an object is
// destroyed by its last Release, never through delete.
struct IUnknown {
  using BaseInterface = void;
  static constexpr IID InterfaceId = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

  virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

#endif
