// A Windows program that includes the full SDK, then the library.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <urlmon.h>

#include <kelmshore/kelmshore.h>

#define SDK_PROGRAM_CASE SdkHeadersFirst
#define SDK_PROGRAM_FILE "sdk_before"
#include "frame/sdk_program.h"
