/*
 * Looks up one product's registration in the 64-bit registry view and grades the installed version
 * as 0, 1 or 2, where 0 also stands for not found. The version text is split into four numbers, of
 * which the first two decide.
 */
#include <kelmshore/registry/companion.h>

#include <kelmshore/registry/vx_registry.h>

#include "platform/number_text.h"

namespace {

constexpr char kRegistrationKey[] = "Software\\Quarnel\\Lindqvart";
constexpr char kProductCode[] = "{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";
constexpr char kApplicationPathValue[] = "ApplicationPath";
constexpr char kVersionValue[] = "Version";
constexpr int k64BitView = 1;

}  // namespace

// fields must have room for four numbers. "11.5" gives 11, 5, 5, 5.
int GetVersionFromString(CString text, int* fields) {
  // text is the working copy; once it holds no dot it stays as it is, so the
  // remaining fields repeat its value.
  for (int i = 0; i < 4; ++i) {
    const int dot = text.Find('.');
    if (dot >= 0) {
      fields[i] = kelmshore::detail::DecimalPrefixValue(text.Left(dot));
      text = text.Mid(dot + 1);
    } else {
      fields[i] = kelmshore::detail::DecimalPrefixValue(text);
    }
  }
  return 1;
}

int GetInstalledLindqvartGen() {
  VX_Registry registry;
  const CString installation = registry.EnumReg(kRegistrationKey, 0, k64BitView);
  // Only the subkey at index 0 is compared, ignoring case.
  if (installation.IsEmpty() || installation.CompareNoCase(kProductCode) != 0) return 0;

  const CString installationKey = CString(kRegistrationKey) + "\\" + installation;
  const CString applicationPath = registry.GetRegPath(installationKey, kApplicationPathValue, k64BitView);
  const CString version = registry.GetRegPath(installationKey, kVersionValue, k64BitView);
  int fields[4];
  GetVersionFromString(version, fields);

  // A registration whose program file is gone counts as not installed.
  if (registry.CheckFileExists(applicationPath) == 0) return 0;
  const int major = fields[0];
  const int minor = fields[1];
  // From 10 on, the minor number decides: 10.4 gives 0, 10.5 gives 1, 10.9 gives 2.
  if (major < 10) return 0;
  if (minor >= 9) return 2;
  if (minor >= 5) return 1;
  return 0;
}
