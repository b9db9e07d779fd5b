// The two views of the local-machine root: the store's on Linux, the real
// registry's redirection on Windows. The same table holds on both.
#include "platform/registry_access.h"
#include "registry/test_store.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kelmshore::detail::RegistryView;
using kelmshore::test::ReadInView;
using kelmshore::test::TestStore;

TEST(RegistryViewTest, The32BitViewReadsSoftwareFromWow6432Node) {
  TestStore store;
  // Both holds different data in each view, so the value read tells which key was reached. Only32
  // exists below Wow6432Node alone, and System lies outside the redirected part.
  store.Add("views.reg",
            "[HKLM\\Software\\Both]\r\n\"v\"=\"64\"\r\n[HKLM\\Software\\Wow6432Node\\Both]\r\n\"v\"=\"32\"\r\n"
            "[HKLM\\Software\\Wow6432Node\\Only32]\r\n\"v\"=\"32\"\r\n[HKLM\\System\\Shared]\r\n\"v\"=\"any\"\r\n");
  // Expected data includes the terminating zero, as ReadInView returns it: "64" makes 3 bytes. A
  // path that already names Wow6432Node is not redirected a second time, so both views reach the
  // same key. The default view follows the pointer size: 8 bytes means 64-bit.
  const struct {
    const char* key;
    RegistryView view;
    std::string expected;
  } cases[] = {
      {"Software\\Both", RegistryView::Bits64, std::string("64\0", 3)},
      {"Software\\Both", RegistryView::Bits32, std::string("32\0", 3)},
      {"Software\\Only32", RegistryView::Bits64, "<no key>"},
      {"Software\\Only32", RegistryView::Bits32, std::string("32\0", 3)},
      {"Software\\Wow6432Node\\Only32", RegistryView::Bits32, std::string("32\0", 3)},
      {"Software\\Wow6432Node\\Only32", RegistryView::Bits64, std::string("32\0", 3)},
      {"System\\Shared", RegistryView::Bits32, std::string("any\0", 4)},
      {"Software\\Both", RegistryView::ProcessDefault, std::string(sizeof(void*) == 8 ? "64" : "32") + '\0'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadInView(c.key, "v", c.view), c.expected) << c.key << " view " << static_cast<int>(c.view);
  }
}

}  // namespace
