// The processing-log reader on any bytes of a file, then a save and a second
// load, which must give back the same models.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/log/xml_logger.h>
#include <kelmshore/xml/com_exception.h>

#include <cstdio>
#include <string>

namespace kelmshore::fuzz {
namespace {

class FuzzLogger : public XMLLogger {
 public:
  explicit FuzzLogger(const std::string& fileName) { m_strXMLFileName = fileName.c_str(); }
  const CLogModels& Models() const { return m_Models; }
};

std::string Describe(const CLogModels& models) {
  std::string out;
  for (POSITION pos = models.m_List.GetHeadPosition(); pos != nullptr;) {
    const CLogModel& model = models.m_List.GetNext(pos);
    out += std::string(model.m_strName) + "\x01" + std::to_string(model.m_nStatus) + "\x01" +
           std::to_string(model.m_nWarningCount) + "\x01" + std::to_string(model.m_nErrorCount) + "\x02";
    for (POSITION at = model.m_Errors.m_List.GetHeadPosition(); at != nullptr;) {
      const CLogError& error = model.m_Errors.m_List.GetNext(at);
      out += std::to_string(error.m_nType) + "\x01" + std::to_string(error.m_nLevel) + "\x01" +
             std::string(error.m_strDescription) + "\x03";
    }
  }
  return out;
}

void StoreBytes(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  KELMSHORE_FUZZ_CHECK(file != nullptr);
  KELMSHORE_FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
  KELMSHORE_FUZZ_CHECK(std::fclose(file) == 0);
}

}  // namespace

int LogLoadInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = ScratchFolder() + "/processing.xml";
  StoreBytes(name, std::string(reinterpret_cast<const char*>(data), size));

  FuzzLogger first(name);
  if (!first.LoadLogs()) return 0;
  const std::string models = Describe(first.Models());
  first.SaveLogs();

  FuzzLogger second(name);
  KELMSHORE_FUZZ_CHECK(second.LoadLogs());
  KELMSHORE_FUZZ_CHECK(Describe(second.Models()) == models);
  return 0;
}

}  // namespace kelmshore::fuzz
