// Class contexts for CoCreateInstance. On Windows the SDK declares them only
// beside the real COM types, which xml/com.h stands in for, so the library's
// COM declarations take them from here on every platform.
#pragma once

#ifndef CLSCTX_ALL
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#endif
