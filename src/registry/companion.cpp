#include <kelmshore/registry/companion.h>

#include <kelmshore/registry/vx_registry.h>

#include <climits>

namespace {

constexpr char kRegistrationKey[] = "Software\\Quarnel\\Lindqvart";
constexpr char kProductCode[] = "{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";
constexpr char kApplicationPathValue[] = "ApplicationPath";
constexpr char kVersionValue[] = "Version";
constexpr int k64BitView = 1;

// atoi as the Windows runtime gives it: blanks, a sign, then digits up to
// the first other character. Values past the range of int stop at its ends
// instead of wrapping around.
int DecimalValue(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) return static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

}  // namespace

int GetVersionFromString(CString text, int* fields) {
  // text is the working copy; once it holds no dot it stays as it is, so the
  // remaining fields repeat its value.
  for (int i = 0; i < 4; ++i) {
    const int dot = text.Find('.');
    if (dot >= 0) {
      fields[i] = DecimalValue(text.Left(dot));
      text = text.Mid(dot + 1);
    } else {
      fields[i] = DecimalValue(text);
    }
  }
  return 1;
}

int GetInstalledLindqvartGen() {
  VX_Registry registry;
  const CString installation = registry.EnumReg(kRegistrationKey, 0, k64BitView);
  if (installation.IsEmpty() || installation.CompareNoCase(kProductCode) != 0) return 0;

  const CString installationKey = CString(kRegistrationKey) + "\\" + installation;
  const CString applicationPath = registry.GetRegPath(installationKey, kApplicationPathValue, k64BitView);
  const CString version = registry.GetRegPath(installationKey, kVersionValue, k64BitView);
  int fields[4];
  GetVersionFromString(version, fields);

  if (registry.CheckFileExists(applicationPath) == 0) return 0;
  const int major = fields[0];
  const int minor = fields[1];
  if (major < 10) return 0;
  if (minor >= 9) return 2;
  if (minor >= 5) return 1;
  return 0;
}
