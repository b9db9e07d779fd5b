// A Windows program that includes the library, then the full SDK.
#include <kelmshore/kelmshore.h>

#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <urlmon.h>

#define SDK_PROGRAM_CASE SdkHeadersAfter
#define SDK_PROGRAM_FILE "sdk_after"
#include "frame/sdk_program.h"
