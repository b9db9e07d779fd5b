// The class library's exceptions. They are thrown by pointer and the catcher
// releases them with Delete():
//
//   try { file.Write(data, size); }
//   catch (CFileException* e) { ... e->Delete(); }
//
// Running out of memory throws std::bad_alloc, as operator new does.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/types.h>

class KELMSHORE_API CException {
 public:
  explicit CException(BOOL autoDelete = TRUE);
  virtual ~CException();
  CException(const CException&) = delete;
  CException& operator=(const CException&) = delete;

  // Deletes a heap exception; one made with autoDelete FALSE is left alone.
  virtual void Delete();
  // Copies a description into the caller's buffer; FALSE when there is none.
  virtual BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const;

  BOOL m_bAutoDelete;
};

class KELMSHORE_API CFileException : public CException {
 public:
  enum {
    none,
    genericException,
    fileNotFound,
    badPath,
    tooManyOpenFiles,
    accessDenied,
    invalidFile,
    removeCurrentDir,
    directoryFull,
    badSeek,
    hardIO,
    sharingViolation,
    lockViolation,
    diskFull,
    endOfFile
  };

  explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);
  ~CFileException() override;
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

  int m_cause;      // one of the causes above
  LONG m_lOsError;  // errno on POSIX, GetLastError on Windows
  CString m_strFileName;
};

class KELMSHORE_API COleException : public CException {
 public:
  explicit COleException(SCODE sc = S_OK);
  ~COleException() override;
  BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) const override;

  // The status code an exception carries: m_sc of a COleException,
  // E_UNEXPECTED for any other.
  static SCODE Process(const CException* e);

  SCODE m_sc;
};

class KELMSHORE_API CInvalidArgException : public CException {
 public:
  CInvalidArgException();
  ~CInvalidArgException() override;
};

[[noreturn]] KELMSHORE_API void AfxThrowOleException(SCODE sc);
[[noreturn]] KELMSHORE_API void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);
[[noreturn]] KELMSHORE_API void AfxThrowInvalidArgException();
