// The product's folder in three places of the machine. Each fills a buffer of
// at least MAX_PATH (260) bytes with the folder's path, ending in one
// separator, and returns its length; or returns a negative code and leaves
// the buffer unspecified. Nothing is created.
//
//   GetAppDataPath   the current user's application data
//   GetPrgmDataPath  the application data shared by all users
//   GetUsersDocPath  the documents shared by all users
#pragma once

#include <kelmshore/export.h>

KELMSHORE_C_API int GetAppDataPath(char* path);
KELMSHORE_C_API int GetPrgmDataPath(char* path);
KELMSHORE_C_API int GetUsersDocPath(char* path);
