/*
 * Allocates and frees length-prefixed strings, and resets the variants that may own one. The
 * pointer handed out lies past the prefix, so freeing and measuring step back over it and work
 * only on strings allocated here.
 */
#include <kelmshore/xml/com.h>

#include <cstdlib>
#include <cstring>
#include <new>

// A BSTR keeps its length in the word before the text.
BSTR SysAllocStringLen(const char* utf8, UINT length) {
  // With a four-byte UINT, abc takes 4 + 3 + 1 = 8 bytes and its text starts at offset 4.
  auto* block = static_cast<char*>(std::malloc(sizeof(UINT) + length + 1));
  if (block == nullptr) throw std::bad_alloc();
  std::memcpy(block, &length, sizeof(UINT));
  char* text = block + sizeof(UINT);
  if (utf8 != nullptr && length > 0) std::memcpy(text, utf8, length);
  text[length] = '\0';
  return text;
}

BSTR SysAllocString(const char* utf8) {
  if (utf8 == nullptr) return nullptr;
  return SysAllocStringLen(utf8, static_cast<UINT>(std::strlen(utf8)));
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(text - sizeof(UINT));
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  UINT length = 0;
  std::memcpy(&length, text - sizeof(UINT), sizeof(UINT));
  return length;
}

void VariantInit(VARIANT* value) {
  if (value == nullptr) return;
  value->vt = VT_EMPTY;
  value->lVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  // Emptied after the free, so a second clear does not free the string again.
  VariantInit(value);
  return S_OK;
}
