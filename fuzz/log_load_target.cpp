// The processing-log reader on any bytes of a file, then a save and a second
// load, which must give back the same models.
#include "fuzz_support.h"
#include "fuzz_targets.h"

#include <kelmshore/log/xml_logger.h>

#include "log/log_describe.h"

#include <string>

namespace kelmshore::fuzz {
namespace {

using kelmshore::test::Describe;

class FuzzLogger : public XMLLogger {
 public:
  explicit FuzzLogger(const std::string& fileName) { m_strXMLFileName = fileName.c_str(); }
  const CLogModels& Models() const { return m_Models; }
};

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
