// The COM factory of this platform: it knows the DOM document classes of
// version 6.0, apartment and free-threaded, and nothing else.
#pragma once

#include <kelmshore/xml/com.h>

namespace kelmshore::detail {

inline constexpr CLSID kDOMDocument60Id = {
    0x88D96A05, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID kFreeThreadedDOMDocument60Id = {
    0x88D96A06, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID kXMLSchemaCache60Id = {
    0x88D96A07, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID kXSLTemplate60Id = {
    0x88D96A08, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID kXMLHTTP60Id = {0x88D96A0A, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};
inline constexpr CLSID kServerXMLHTTP60Id = {
    0x88D96A0B, 0xF192, 0x11D4, {0xA6, 0x5F, 0x00, 0x40, 0x96, 0x32, 0x51, 0xE5}};

// CO_E_CLASSSTRING for a ProgID it does not know.
HRESULT CLSIDFromProgID(BSTR progId, CLSID* classId);
// REGDB_E_CLASSNOTREG for a class it cannot make, CLASS_E_NOAGGREGATION
// with an outer object; *object is null on failure.
HRESULT CoCreateInstance(REFCLSID classId, IUnknown* outer, DWORD context, REFIID iid, void** object);

}  // namespace kelmshore::detail
