// The separator of the machine's paths.
#pragma once

namespace kelmshore::detail {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

}  // namespace kelmshore::detail
