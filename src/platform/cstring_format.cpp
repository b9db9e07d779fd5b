// printf formatting for CString::Format, driven by the argument types the
// template recorded, so that a wrong conversion never reads the wrong bytes.
#include <kelmshore/platform/cstring.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace kelmshore::detail {

// The argument borrows the string's characters instead of owning them, so value has to outlive the
// formatting call.
FormatArg MakeFormatArg(const CString& value) {
  FormatArg a;
  a.kind = FormatArg::Text;
  a.s = value.GetString();
  return a;
}

namespace {

// Hands out the arguments in order and gives nullptr once they run out. The As... readers turn
// that into zero or empty text, so a format with more conversions than arguments doesn't read past
// the list.
class ArgumentReader {
 public:
  ArgumentReader(const FormatArg* args, std::size_t count) : m_args(args), m_count(count) {}
  const FormatArg* Next() { return m_next < m_count ? &m_args[m_next++] : nullptr; }

 private:
  const FormatArg* m_args;
  std::size_t m_count;
  std::size_t m_next = 0;
};

// A double passed to an integer conversion: beyond the integer's range it
// saturates, and NaN gives 0, where a plain cast would be undefined.
template <typename Integer>
Integer SaturatingFromDouble(double d) {
  using Limits = std::numeric_limits<Integer>;
  // NaN has to be caught first: it compares false with both limits and would otherwise reach the
  // cast.
  if (std::isnan(d)) return 0;
  if (d <= static_cast<double>(Limits::min())) return Limits::min();
  // The test is >= because the largest long long, 9223372036854775807, rounds up to 2^63 as a
  // double. With > a value of exactly 2^63 would reach the cast, where it is out of range.
  if (d >= static_cast<double>(Limits::max())) return Limits::max();
  return static_cast<Integer>(d);
}

long long AsSigned(const FormatArg* a) {
  if (a == nullptr) return 0;
  switch (a->kind) {
    case FormatArg::Signed: return a->i;
    case FormatArg::Unsigned: return static_cast<long long>(a->u);
    case FormatArg::Floating: return SaturatingFromDouble<long long>(a->d);
    default: return 0;
  }
}
unsigned long long AsUnsigned(const FormatArg* a) {
  if (a == nullptr) return 0;
  switch (a->kind) {
    case FormatArg::Signed: return static_cast<unsigned long long>(a->i);
    case FormatArg::Unsigned: return a->u;
    case FormatArg::Floating: return SaturatingFromDouble<unsigned long long>(a->d);
    case FormatArg::Pointer: return reinterpret_cast<std::uintptr_t>(a->p);
    default: return 0;
  }
}
double AsDouble(const FormatArg* a) {
  if (a == nullptr) return 0.0;
  switch (a->kind) {
    case FormatArg::Signed: return static_cast<double>(a->i);
    case FormatArg::Unsigned: return static_cast<double>(a->u);
    case FormatArg::Floating: return a->d;
    default: return 0.0;
  }
}
// Only an argument recorded as text is followed as a pointer to characters. Another kind, or a
// missing argument, prints as nothing, while a null text pointer prints as "(null)".
const char* AsText(const FormatArg* a) {
  if (a == nullptr || a->kind != FormatArg::Text) return "";
  return a->s != nullptr ? a->s : "(null)";
}

// The spec must hold exactly one conversion, and it must match T, because snprintf cannot check
// the value's type. FormatInto ensures this by choosing the length modifier and the value
// together.
template <typename T>
void AppendConversion(std::string& out, const std::string& spec, T value) {
  char small[128];
  const int n = std::snprintf(small, sizeof small, spec.c_str(), value);
  if (n < 0) return;
  // The returned length leaves out the terminator, so 127 characters fit in the buffer and 128 do
  // not.
  if (static_cast<std::size_t>(n) < sizeof small) {
    out.append(small, static_cast<std::size_t>(n));
    return;
  }
  const std::size_t at = out.size();
  // Makes room for the terminator snprintf writes, then trims it: a result of 200 characters grows
  // the string by 201 and cuts it back by one.
  out.resize(at + static_cast<std::size_t>(n) + 1);
  std::snprintf(out.data() + at, static_cast<std::size_t>(n) + 1, spec.c_str(), value);
  out.resize(at + static_cast<std::size_t>(n));
}

// Reads a width or precision: digits, or '*' taking the next argument.
void ReadNumber(const char*& p, std::string& spec, ArgumentReader& args) {
  if (*p == '*') {
    // A negative width needs no special case: -8 is spelled out as "-8", which snprintf reads as
    // the left-align flag and width 8. A missing argument gives 0.
    spec += std::to_string(static_cast<int>(AsSigned(args.Next())));
    ++p;
    return;
  }
  while (*p >= '0' && *p <= '9') spec += *p++;
}

// Copies literal text and rebuilds each conversion as a spec of its own, with the caller's length
// modifier replaced by one that fits the converted value. For "%5hd" and a signed 42, the spec
// grows from "%5" to "%5lld" and prints 42 after three spaces.
void FormatInto(std::string& out, const char* format, const FormatArg* list, std::size_t count) {
  if (format == nullptr) return;
  ArgumentReader args(list, count);
  for (const char* p = format; *p != '\0';) {
    if (*p != '%') {
      const char* next = std::strchr(p, '%');
      const std::size_t n = next != nullptr ? static_cast<std::size_t>(next - p) : std::strlen(p);
      out.append(p, n);
      p += n;
      continue;
    }
    ++p;
    if (*p == '%') {
      out += '%';
      ++p;
      continue;
    }
    std::string spec = "%";
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) spec += *p++;
    ReadNumber(p, spec, args);
    if (*p == '.') {
      // A '.' with no digits after it is kept, since printf takes it as precision zero. The size
      // test also keeps precision[1] from being read when only the point is there.
      std::string precision(1, *p++);
      ReadNumber(p, precision, args);
      // A negative precision from '*' counts as none, as printf has it.
      if (precision.size() < 2 || precision[1] != '-') spec += precision;
    }
    // Length modifiers say nothing here: the argument's own type is known.
    while (*p != '\0' && std::strchr("hlLqjztI", *p) != nullptr) {
      // Skips two characters here and the third below, so the digits of I64 are not taken for the
      // conversion letter.
      if (*p == 'I' && (std::strncmp(p, "I64", 3) == 0 || std::strncmp(p, "I32", 3) == 0)) p += 2;
      ++p;
    }
    const char conversion = *p;
    // A format that ends inside a conversion, such as "50%", prints nothing for the unfinished
    // part.
    if (conversion == '\0') break;
    ++p;
    switch (conversion) {
      case 'd':
      case 'i': AppendConversion(out, spec + "lld", AsSigned(args.Next())); break;
      case 'u':
      case 'o':
      case 'x':
      case 'X': AppendConversion(out, spec + "ll" + conversion, AsUnsigned(args.Next())); break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'a':
      case 'A': AppendConversion(out, spec + conversion, AsDouble(args.Next())); break;
      case 'c': AppendConversion(out, spec + 'c', static_cast<int>(AsSigned(args.Next()))); break;
      case 's': AppendConversion(out, spec + 's', AsText(args.Next())); break;
      case 'p': {
        const FormatArg* a = args.Next();
        AppendConversion(out, spec + 'p',
                         a != nullptr && a->kind == FormatArg::Pointer ? a->p : static_cast<const void*>(nullptr));
        break;
      }
      // Still consumes its argument, so that later conversions line up with theirs.
      case 'n':
        args.Next();  // never written through
        break;
      // An unknown conversion comes out as text without its length modifier and takes no value:
      // "%5lk" prints as "%5k".
      default:
        out += spec;
        out += conversion;
        break;
    }
  }
}

}  // namespace
}  // namespace kelmshore::detail

// Formatting into a separate string keeps arguments that point into this one readable until the
// swap, as when a string is formatted into itself.
void CString::FormatList(const char* format, const kelmshore::detail::FormatArg* args, std::size_t count) {
  std::string out;
  kelmshore::detail::FormatInto(out, format, args, count);
  m_bytes.swap(out);
}

void CString::AppendFormatList(const char* format, const kelmshore::detail::FormatArg* args, std::size_t count) {
  std::string out;  // an argument may point into this string
  kelmshore::detail::FormatInto(out, format, args, count);
  m_bytes += out;
}
