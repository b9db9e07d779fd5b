#include "support/foreign_user.h"

namespace kelmshore::test {

// A test cannot make a second Windows account and run as it under Wine.
ThrowawayUser::ThrowawayUser() : m_missing("no second user can be made under Wine") {}
ThrowawayUser::~ThrowawayUser() = default;

bool BecomeUser(const std::string&) { return false; }

}  // namespace kelmshore::test
