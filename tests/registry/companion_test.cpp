/*
 * Checks how an installed program is found from its registry entries and how a version text
 * becomes four numbers. The fixture writes registration text into a temporary store, and each case
 * registers its own text before it asks for the generation, 0, 1 or 2. A later registration has to
 * take the place of the earlier one, or the cases that expect 0 would still see an older entry.
 */
#include <kelmshore/registry/companion.h>

#include "registry/test_store.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <string>

namespace {

using kelmshore::test::TestStore;
using kelmshore::test::WriteFileBytes;

constexpr char kProductCode[] = "{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F358}";

// An empty path or version leaves its line out altogether, so those cases test a missing value and
// not an empty one.
std::string Registration(const std::string& subkey, const std::string& applicationPath, const std::string& version,
                         const std::string& software = "Software") {
  std::string body = "[HKEY_LOCAL_MACHINE\\" + software + "\\Quarnel\\Lindqvart\\" + subkey + "]\r\n";
  if (!applicationPath.empty()) body += "\"ApplicationPath\"=\"" + applicationPath + "\"\r\n";
  if (!version.empty()) body += "\"Version\"=\"" + version + "\"\r\n";
  return body;
}

class CompanionTest : public testing::Test {
 protected:
  // The program has to exist as a regular file, since a folder or a missing path gives generation
  // 0.
  CompanionTest() : m_program(m_store.File("lindqvart")) { WriteFileBytes(m_program, "#!/bin/sh\n"); }
  void Register(const std::string& body) { m_store.Add("lindqvart.reg", body); }

  // Must stay declared before m_program, whose initializer uses it.
  TestStore m_store;
  const std::string m_program;
};

TEST_F(CompanionTest, GenerationFollowsTheVersion) {
  const struct {
    const char* version;
    int generation;
  } cases[] = {
      {"10.9", 2}, {"10.12", 2}, {"10.8", 1},        {"10.5", 1},   {"10.4", 0}, {"9.9", 0}, {"11.2", 0},
      {"11.9", 2}, {"10", 2},    {"10.09.00.12", 2}, {"12.6.1", 1}, {"abc", 0},  {"", 0},    {"-10.9", 0},
  };
  // Below major 10 the result is 0. From there the minor number decides: 5 to 8 give 1, 9 and up
  // give 2, and less gives 0, so 11.2 yields 0. Fields compare as numbers, which puts 10.12 above
  // 10.9, and a bare "10" counts as 10.10.
  for (const auto& c : cases) {
    Register(Registration(kProductCode, m_program, c.version));
    EXPECT_EQ(GetInstalledLindqvartGen(), c.generation) << "version \"" << c.version << "\"";
  }
}

TEST_F(CompanionTest, RegistrationMustBeTheFirstSubkeyAndNameTheProductCode) {
  const struct {
    const char* what;
    std::string body;
    int generation;
  } cases[] = {
      {"product code in lower case", Registration("{3e8b5a60-2f1d-4c97-b6e4-91d0c7a2f358}", m_program, "10.9"), 2},
      {"another subkey first",
       Registration("{0A000000-0000-0000-0000-000000000000}", m_program, "10.9") +
           Registration(kProductCode, m_program, "10.9"),
       0},
      {"another product code", Registration("{3E8B5A60-2F1D-4C97-B6E4-91D0C7A2F359}", m_program, "10.9"), 0},
      {"key without subkeys", "[HKLM\\Software\\Quarnel\\Lindqvart]\r\n\"Version\"=\"10.9\"\r\n", 0},
      {"only in the 32-bit view", Registration(kProductCode, m_program, "10.9", "Software\\Wow6432Node"), 0},
      {"no key", "", 0},
      {"program is a folder", Registration(kProductCode, m_store.Folder(), "10.9"), 0},
      {"program is missing", Registration(kProductCode, m_store.File("missing"), "10.9"), 0},
      {"no application path", Registration(kProductCode, "", "10.9"), 0},
  };
  for (const auto& c : cases) {
    Register(c.body);
    EXPECT_EQ(GetInstalledLindqvartGen(), c.generation) << c.what;
  }
}

// Missing fields repeat the last one given, so "10.5" becomes 10, 5, 5, 5, while an empty field
// between dots is 0. Numbers too large are clamped: 4294967306 is 2^32 + 10 and would come out as
// 10 if it wrapped.
TEST(VersionTest, SplitsIntoFourFields) {
  const struct {
    const char* text;
    std::array<int, 4> fields;
  } cases[] = {
      {"10.5", {10, 5, 5, 5}},
      {"10", {10, 10, 10, 10}},
      {"", {0, 0, 0, 0}},
      {"1.2.3.4.5", {1, 2, 3, 4}},
      {"10.09.00.12", {10, 9, 0, 12}},
      {" 7x.y.-3.+4", {7, 0, -3, 4}},
      {"1..2", {1, 0, 2, 2}},
      {"\t12 .5", {12, 5, 5, 5}},
      {"4294967306.-4294967306.2147483647.-2147483648", {INT_MAX, INT_MIN, INT_MAX, INT_MIN}},
  };
  for (const auto& c : cases) {
    // No expected field is -99, so one left unwritten shows up.
    std::array<int, 4> fields = {-99, -99, -99, -99};
    EXPECT_EQ(GetVersionFromString(c.text, fields.data()), 1);
    EXPECT_EQ(fields, c.fields) << "\"" << c.text << "\"";
  }
}

}  // namespace
