// Owns a BSTR for a scope.
#pragma once

#include <kelmshore/xml/com.h>

namespace kelmshore::detail {

class BstrHolder {
 public:
  BstrHolder() = default;
  explicit BstrHolder(BSTR text) : m_text(text) {}
  ~BstrHolder() { SysFreeString(m_text); }
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;

  BSTR* Out() { return &m_text; }  // for an out-parameter; the holder must be empty
  BSTR Get() const { return m_text; }

 private:
  BSTR m_text = nullptr;
};

}  // namespace kelmshore::detail
