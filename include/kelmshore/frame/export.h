// The export markers moved to <kelmshore/export.h>, which every layer's
// headers include; callers that include this header keep compiling.
#pragma once

#include <kelmshore/export.h>
