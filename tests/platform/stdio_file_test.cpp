/*
 * Runs CFile and CStdioFile on real files and compares the raw bytes, positions and errors that
 * result. Written text waits in a buffer until Flush, Close or the destructor, so the tests do one
 * of these before they look at the disk. Open reports failure by its result and an optional
 * CFileException, whereas Flush and Close throw a pointer that the catcher must delete. Sharing is
 * tried between objects of one process and against a child process.
 */
#include <kelmshore/platform/file.h>

#include "support/child_process.h"
#include "support/special_files.h"
#include "support/test_support.h"
#include "platform/os_errors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

using kelmshore::test::ReadFileBytes;
using kelmshore::test::TempDir;
using kelmshore::test::WriteFileBytes;

// No share flag is given, and such an open is exclusive: the sharing tests below rely on it.
constexpr UINT kCreateReadWrite = CFile::modeCreate | CFile::modeReadWrite;
// Denies nothing to others, so when an open with these flags is refused, the cause is the other
// holder.
constexpr UINT kReadSharing = CFile::modeRead | CFile::shareDenyNone;

TEST(CStdioFileTest, TextModeWritesEveryLineFeedAsCrLf) {
  TempDir dir;
  const std::string name = dir.File("text.log");
  {
    CStdioFile file;
    ASSERT_TRUE(file.Open(name.c_str(), kCreateReadWrite));
    // Each line feed gains a carriage return even if one stands before it: "b\r\n" is stored as b,
    // CR, CR, LF. The calls after it show that an empty string adds nothing and that a line feed
    // at the start of a call is translated too.
    file.WriteString("a\nb\r\n");
    file.WriteString("");
    file.WriteString("c");
    file.WriteString("\n\nd");
  }  // the destructor writes out the buffer
  EXPECT_EQ(ReadFileBytes(name), "a\r\nb\r\r\nc\r\n\r\nd");
}

TEST(CStdioFileTest, BinaryModeWritesBytesAsGiven) {
  TempDir dir;
  const std::string name = dir.File("raw.bin");
  CStdioFile file;
  ASSERT_TRUE(file.Open(name.c_str(), kCreateReadWrite | CFile::typeBinary));
  file.WriteString("a\nb");
  // The text may still be in the buffer, so the file is closed before its bytes are read.
  file.Close();
  EXPECT_EQ(ReadFileBytes(name), "a\nb");
}

TEST(CStdioFileTest, ReadStringEndsLinesAtCrLfOrCrLf) {
  TempDir dir;
  const std::string name = dir.File("lines.txt");
  const std::string big(40000, 'x');  // longer than the read buffer
  // CR ends "one", LF ends "two", and CR LF counts as a single end after "three". The lone LF that
  // follows gives the empty line, and "last" is returned although nothing ends it.
  WriteFileBytes(name, "one\rtwo\nthree\r\n\n" + big + "\r\nlast");
  CStdioFile file;
  ASSERT_TRUE(file.Open(name.c_str(), kReadSharing));
  std::vector<std::string> lines;
  CString line;
  while (file.ReadString(line)) lines.emplace_back(line);
  const std::vector<std::string> expected = {"one", "two", "three", "", big, "last"};
  EXPECT_EQ(lines, expected);
}

TEST(CStdioFileTest, OpenWithCreateTruncatesOnlyOnceTheLockIsHeld) {
  TempDir dir;
  const std::string name = dir.File("held.log");
  WriteFileBytes(name, "old content");
  CStdioFile first;
  ASSERT_TRUE(first.Open(name.c_str(), kCreateReadWrite));
  first.WriteString("first\n");
  // Puts "first" and CR LF on disk, 5 + 2 = 7 bytes, the size checked after the refused opens.
  first.Flush();

  CStdioFile second;
  CFileException error;
  // Both objects live in one process, so a lock that belongs to the process as a whole would not
  // be enough to refuse this.
  EXPECT_FALSE(second.Open(name.c_str(), kCreateReadWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::sharingViolation);
  EXPECT_FALSE(second.Open(name.c_str(), kReadSharing));
  EXPECT_EQ(kelmshore::test::FileSize(name), 7u);  // the refused open cut nothing

  // Read once the holder is gone: on Windows nobody may read it meanwhile.
  first.Close();
  EXPECT_EQ(ReadFileBytes(name), "first\r\n");
  // The object whose opens failed can be used again once the holder has closed.
  EXPECT_TRUE(second.Open(name.c_str(), kCreateReadWrite));
}

// Arguments: the file's name. Exits with 0 when the exclusive open (the
// text log's) is refused as a sharing violation, with the OS's own error.
KELMSHORE_CHILD_ENTRY(OpenExclusively) {
  // Each failed check has its own exit code; the test below explains them in its message, so the
  // two must change together.
  CStdioFile other;
  CFileException error;
  if (other.Open(arguments.at(0).c_str(), kCreateReadWrite, &error)) return 1;
  if (error.m_cause != CFileException::sharingViolation) return 2;
  return error.m_lOsError == kelmshore::detail::kErrorSharingViolation ? 0 : 3;
}

TEST(CStdioFileTest, ExclusiveOpenRefusedWhileAnotherProcessHoldsTheFile) {
  TempDir dir;
  const std::string name = dir.File("shared.log");
  CStdioFile holder;
  ASSERT_TRUE(holder.Open(name.c_str(), kCreateReadWrite));
  EXPECT_EQ(kelmshore::test::RunInChild("OpenExclusively", {name}), 0)
      << "1: the other process opened a file held exclusively; 2: refused for another cause; 3: with another OS error";
}

TEST(CStdioFileTest, SharingReadersOpenTogether) {
  TempDir dir;
  const std::string name = dir.File("list.txt");
  WriteFileBytes(name, "x\n");
  CStdioFile a;
  CStdioFile b;
  EXPECT_TRUE(a.Open(name.c_str(), kReadSharing));
  // Denying writers does not conflict with the first object, which only reads. The writer below is
  // refused because it asks for write access and for the file to itself.
  EXPECT_TRUE(b.Open(name.c_str(), CFile::modeRead | CFile::shareDenyWrite));
  CStdioFile writer;
  EXPECT_FALSE(writer.Open(name.c_str(), kCreateReadWrite));
}

TEST(CStdioFileTest, FailedOpensAreResults) {
  TempDir dir;
  CStdioFile file;
  CFileException error;
  // The missing part is the folder, which modeCreate does not make.
  EXPECT_FALSE(file.Open(dir.File("missing/x.log").c_str(), kCreateReadWrite, &error));
  // Windows names a missing folder apart from a missing file.
  const kelmshore::test::PerPlatform<int> missingFolder{CFileException::fileNotFound, CFileException::badPath};
  EXPECT_EQ(error.m_cause, missingFolder.Native());
  EXPECT_EQ(error.m_lOsError, kelmshore::detail::kErrorPathNotFound);
  EXPECT_FALSE(file.Open(dir.path().c_str(), CFile::modeRead, &error));  // a folder
  // Neither failure may leave the object half open.
  EXPECT_FALSE(file.IsOpen());
}

TEST(CStdioFileTest, OpeningAFifoWithoutWriterDoesNotHang) {
  KELMSHORE_POSIX_ONLY("named pipes are no files there");
  TempDir dir;
  const std::string name = dir.File("pipe");
  ASSERT_TRUE(kelmshore::test::MakeFifo(name));
  CFile file;
  // On POSIX, a plain blocking open of a pipe for reading waits until a writer appears, so a
  // regression shows as a hang and not as a failed check.
  EXPECT_TRUE(file.Open(name.c_str(), kReadSharing));
  file.Close();
}

TEST(CStdioFileTest, FullDeviceThrowsFileExceptionByPointer) {
  KELMSHORE_POSIX_ONLY("there is no always-full device (the harness injects the same errors)");
  CStdioFile file;
  ASSERT_TRUE(file.Open("/dev/full", CFile::modeWrite | CFile::shareDenyNone));
  // Succeeds because it only fills the buffer; every write to /dev/full fails for lack of space,
  // and that comes out at the flush.
  file.WriteString("buffered");
  try {
    file.Flush();
    FAIL() << "flush to a full device succeeded";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::diskFull);
    EXPECT_EQ(e->m_lOsError, kelmshore::detail::kErrorDiskFull);
    EXPECT_EQ(e->m_strFileName, "/dev/full");
    char message[128];
    EXPECT_TRUE(e->GetErrorMessage(message, sizeof message));
    e->Delete();
  }
  // Gives Close something to write, so that it fails in the same way.
  file.WriteString("more");
  try {
    file.Close();
    FAIL() << "close with unwritten text succeeded";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::diskFull);
    e->Delete();
  }
  EXPECT_FALSE(file.IsOpen());  // the handle is closed all the same
}

TEST(CStdioFileTest, ReadAndWriteShareOnePosition) {
  TempDir dir;
  const std::string name = dir.File("mixed.txt");
  CStdioFile file;
  ASSERT_TRUE(file.Open(name.c_str(), kCreateReadWrite));
  // Stored as 7 + 8 = 15 bytes, counting each CR.
  file.WriteString("first\nsecond\n");
  file.SeekToBegin();
  CString line;
  ASSERT_TRUE(file.ReadString(line));
  EXPECT_EQ(line, "first");
  // The position is just past the first CR LF, however far ahead the reader may have buffered. The
  // next write must start there: it covers the 8 bytes of the old second line, so the length stays
  // 15.
  EXPECT_EQ(file.GetPosition(), 7u);
  file.WriteString("SECOND\n");
  EXPECT_EQ(file.GetLength(), 15u);
  file.Close();
  EXPECT_EQ(ReadFileBytes(name), "first\r\nSECOND\r\n");

  ASSERT_TRUE(file.Open(name.c_str(), CFile::modeRead));
  // The zeros end the text for the comparison below. Of the 15 bytes stored, the two CRs are
  // dropped, which leaves 13.
  char text[32] = {};
  EXPECT_EQ(file.Read(text, sizeof text), 13u);  // CR LF read back as LF
  EXPECT_STREQ(text, "first\nSECOND\n");
}

}  // namespace
