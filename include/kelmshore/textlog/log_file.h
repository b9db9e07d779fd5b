// CLogFile: a plain-text log written line by line. The file is opened on the
// first write and starts empty on every open; while open it is held
// exclusively. Every line ends in CR LF on disk.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/file.h>

class KELMSHORE_API CLogFile {
 public:
  // The kind of a marked message. Any other value writes the text without a
  // prefix; the fixed underlying type makes such values well defined.
  enum MsgType : int {
    MsgWarning = 0,  // "Warning: "
    MsgError = 1     // "Error  : "
  };

  CLogFile();
  virtual ~CLogFile();  // closes the file; never throws
  CLogFile(const CLogFile&) = delete;
  CLogFile& operator=(const CLogFile&) = delete;

  // Stores the name for the next open; a file already open stays open.
  void SetFileName(CString name);
  // Stores the name, closes a file this object holds open (writing out its
  // text; a failure there throws as CloseFile does) and opens the name,
  // created empty. 1 when open, else 0.
  int OpenFile(CString name);
  // OpenFile with the stored name; 0 when there is none.
  int OpenFile1();
  // Writes out the buffered text and closes; nothing when not open.
  void CloseFile();

  // Each write opens the file first when it is not open, and returns 0
  // (writing nothing) when that fails, else 1. A failed write throws
  // CFileException*.
  int WriteLog(CString message, CLogFile::MsgType kind);  // prefix, text, line end; flushed
  int WriteString(CString text);                          // text, line end
  int WriteBlankLine();                                   // line end

 protected:
  CString m_strFilePath;
  CStdioFile m_file;
  int m_bOpen;  // 1 exactly while m_file is open through this object
};
