// Class contexts for CoCreateInstance: the SDK's on Windows, declared here
// elsewhere.
#pragma once
#if defined(_WIN32)
#include <objbase.h>
#else

#ifndef CLSCTX_ALL
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#endif
#endif
