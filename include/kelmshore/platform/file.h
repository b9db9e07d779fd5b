// CFile (unbuffered) and CStdioFile (buffered, text mode by default).
//
// A failed Open is a result (FALSE, with the cause in the optional exception
// object); a failed read, write, flush or close after a good open throws
// CFileException*. Windows keeps the sharing modes itself; elsewhere they are
// kept between programs that use this library with advisory locks taken
// without waiting: an open that lets others read holds a shared lock, any
// other an exclusive one, and an open that would conflict fails with
// sharingViolation.
#pragma once

#include <kelmshore/export.h>
#include <kelmshore/platform/cstring.h>
#include <kelmshore/platform/exceptions.h>
#include <kelmshore/platform/types.h>

#include <cstdint>
#include <string>

class KELMSHORE_API CFile {
 public:
  enum OpenFlags {
    modeRead = 0x0000,
    modeWrite = 0x0001,
    modeReadWrite = 0x0002,
    shareCompat = 0x0000,
    shareExclusive = 0x0010,
    shareDenyWrite = 0x0020,
    shareDenyRead = 0x0030,
    shareDenyNone = 0x0040,
    modeNoInherit = 0x0080,
    modeCreate = 0x1000,
    modeNoTruncate = 0x2000,
    typeText = 0x4000,
    typeBinary = 0x8000
  };
  enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

  CFile();
  // Opens at once and throws CFileException* when that fails.
  CFile(LPCTSTR fileName, UINT openFlags);
  virtual ~CFile();  // closes without throwing
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
  virtual UINT Read(void* buffer, UINT count);
  virtual void Write(const void* buffer, UINT count);
  virtual void Flush();
  virtual void Close();
  virtual void Abort();  // closes, ignoring every error
  virtual ULONGLONG Seek(LONGLONG offset, UINT from);
  virtual ULONGLONG GetPosition() const;
  virtual ULONGLONG GetLength() const;
  virtual void SetLength(ULONGLONG newLength);
  void SeekToBegin();
  ULONGLONG SeekToEnd();

  BOOL IsOpen() const;
  CString GetFilePath() const;  // the name as given to Open
  CString GetFileName() const;  // its part after the last separator

  std::intptr_t m_hFile;  // the OS handle; -1 when closed (public, as the class library has it)

 protected:
  [[noreturn]] void ThrowOsError(int osError) const;

  CString m_strFileName;
};

class KELMSHORE_API CStdioFile : public CFile {
 public:
  CStdioFile();
  CStdioFile(LPCTSTR fileName, UINT openFlags);
  ~CStdioFile() override;  // writes out the buffer and closes, without throwing

  // Text mode unless typeBinary is given: every LF written becomes CR LF.
  BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
  UINT Read(void* buffer, UINT count) override;
  void Write(const void* buffer, UINT count) override;
  void Flush() override;
  void Close() override;
  void Abort() override;
  ULONGLONG Seek(LONGLONG offset, UINT from) override;
  ULONGLONG GetPosition() const override;
  ULONGLONG GetLength() const override;
  void SetLength(ULONGLONG newLength) override;

  // A text file keeps whole lines: when a write fails inside a line, the
  // file is cut back to where that line began, or where it cannot be, the
  // next text written begins a line of its own. The failure is raised all
  // the same.
  virtual void WriteString(LPCTSTR text);
  // Reads one line without its end; CR, LF and CR LF each end a line.
  // FALSE at the end of the file with nothing read.
  virtual BOOL ReadString(CString& line);
  // Reads up to maxChars - 1 bytes of a line, keeping a final "\n"; nullptr at the end.
  virtual LPTSTR ReadString(LPTSTR buffer, UINT maxChars);

 private:
  void FlushWriteBuffer();
  int WriteOutBuffer();  // 0 or the OS error; the buffer is empty after it
  void NoteLineHead(std::size_t written);
  void KeepWholeLines(std::size_t written);
  void DropReadBuffer();
  bool FillReadBuffer();
  int PeekByte();  // -1 at the end
  void ResetBuffers();

  bool m_bText;
  std::string m_writeBuffer;
  std::string m_readBuffer;
  std::size_t m_readPos;
  std::size_t m_lineHead;  // bytes of an unfinished last line already in the file
  bool m_bTornLine;        // the file ends inside a line that could not be cut
};
