// The processing-log reader on any bytes of a file, then a save and a second
// load, which must give back the same models. The models read are saved
// twice both by a logger of the library's own writer (its second save from
// the pieces the first kept) and by one that replaces CreateErrorNode (the
// rebuild): the files must be the same bytes. The load itself is done both
// by a logger of the library's own readers (which reads the text) and by one
// that replaces ReadErrorNode (which reads the tree): the records and the
// documents must be the same.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"

#include <fstream>
#include <iterator>
#include <string>

namespace kelmshore::fuzz {
namespace {

using kelmshore::test::Describe;

class FuzzLogger : public XMLLogger {
 public:
  explicit FuzzLogger(const std::string& fileName) { m_strXMLFileName = fileName.c_str(); }
  const CLogModels& Models() const { return m_Models; }
  std::string DocumentXml() { return std::string(m_Document.GetXml()); }
  void SetFileName(const std::string& fileName) { m_strXMLFileName = fileName.c_str(); }
};

class TreeReadingLogger : public FuzzLogger {
 public:
  using FuzzLogger::FuzzLogger;

 protected:
  int ReadErrorNode(CXMLDOMNode& node, CLogError& error) override { return XMLLogger::ReadErrorNode(node, error); }
};

class RebuildingLogger : public FuzzLogger {
 public:
  using FuzzLogger::FuzzLogger;

 protected:
  int CreateErrorNode(CXMLDOMNode& node, CLogError* error) override { return XMLLogger::CreateErrorNode(node, error); }
};

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int LogLoadInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = ScratchFolder() + "/processing.xml";
  StoreBytes(name, std::string(reinterpret_cast<const char*>(data), size));

  FuzzLogger first(name);
  TreeReadingLogger tree(name);
  const int loaded = first.LoadLogs();
  KELMSHORE_FUZZ_CHECK(tree.LoadLogs() == loaded);
  const std::string models = Describe(first.Models());
  KELMSHORE_FUZZ_CHECK(Describe(tree.Models()) == models);
  KELMSHORE_FUZZ_CHECK(first.DocumentXml() == tree.DocumentXml());
  if (!loaded) return 0;
  RebuildingLogger rebuild(name);
  KELMSHORE_FUZZ_CHECK(rebuild.LoadLogs());
  rebuild.SetFileName(name + ".rebuild");
  for (int save = 0; save < 2; ++save) {
    first.SaveLogs();
    rebuild.SaveLogs();
    KELMSHORE_FUZZ_CHECK(FileBytes(name) == FileBytes(name + ".rebuild"));
  }

  FuzzLogger second(name);
  KELMSHORE_FUZZ_CHECK(second.LoadLogs());
  KELMSHORE_FUZZ_CHECK(Describe(second.Models()) == models);
  return 0;
}

}  // namespace kelmshore::fuzz
