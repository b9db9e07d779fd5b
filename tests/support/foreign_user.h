// A second user of the machine, for the cases where another user is the
// fault: made for a test and removed after it.
#pragma once

#include <string>

namespace kelmshore::test {

class ThrowawayUser {
 public:
  ThrowawayUser();   // creates the user, with a group of its own
  ~ThrowawayUser();  // removes them
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  bool Created() const { return m_missing.empty(); }
  const std::string& Missing() const { return m_missing; }  // why there is none
  const std::string& Name() const { return m_name; }

 private:
  std::string m_name;
  std::string m_missing;
};

// In a child program: becomes the named user for good, with its group and
// no other. False when it cannot.
bool BecomeUser(const std::string& name);

}  // namespace kelmshore::test
