// VX_Registry: reads under the machine's local-machine root, and a test
// whether a file can be opened. It holds no state: every call opens what it
// needs and closes it before returning, and every failure gives an empty
// text or 0.
//
// keyPath names a key below the root, with backslashes between the names
// and no root name in front ("Software\\Quarnel\\Lindqvart"). use64BitView
// 0 reads the process's own view, any other value the 64-bit view.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>

class KELMSHORE_API VX_Registry {
 public:
  VX_Registry();
  VX_Registry(const VX_Registry& other);
  virtual ~VX_Registry();
  VX_Registry& operator=(const VX_Registry& other);

  // 1 when path names an existing file this process can open for reading
  // now (not a folder, not held exclusively by another opener); the file is
  // neither created nor changed.
  int CheckFileExists(const CString& path);

  // Name of the subkey at position index (from 0, sorted ignoring case);
  // empty past the last subkey and for a name of 1024 characters or more.
  CString EnumReg(CString keyPath, int index, int use64BitView);

  // Data of the value valueName (empty: the key's unnamed value) up to its
  // first zero byte: text in the active code page for string values, raw
  // bytes for the others. Empty when the data takes more than 256 bytes.
  CString GetRegPath(CString keyPath, CString valueName, int use64BitView);
};
