// The Windows SDK as the backends include it: lean, and without the min and
// max macros that would break std::min and std::max.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#if _WIN32_WINNT < 0x0600
#error "The backends use calls that Windows Vista brought (SetFileInformationByHandle, GetFinalPathNameByHandle)"
#endif
