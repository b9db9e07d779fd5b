// Conversion between UTF-8 and a character set named as XML declarations
// name them ("windows-1252", "Shift_JIS", "ISO-8859-1", ...), for files
// whose encoding is not the thread's code page. The errors below carry their
// POSIX names; os_errors.h gives each platform's value (kErrorInvalidArgument
// for EINVAL, kErrorIllegalSequence for EILSEQ).
#pragma once

#include "platform/os_errors.h"

#include <string>
#include <string_view>

namespace kelmshore::detail {

// 0, or EINVAL when the character set is unknown. Broken input becomes U+FFFD.
int DecodeToUtf8(const std::string& charset, std::string_view bytes, std::string& utf8);
// 0, or EINVAL when the character set is unknown. A character the set
// cannot hold, or would read back as another, is written as a character
// reference (&#N;), as XML allows; EILSEQ when the set cannot write that.
int EncodeFromUtf8(const std::string& charset, std::string_view utf8, std::string& bytes);

}  // namespace kelmshore::detail
