/*
 * Adds no user: the reason set at construction makes Usable() false, and Run gives -1 without
 * calling its step.
 */
#include "support/throwaway_user.h"

namespace kelmshore::test {

ThrowawayUser::ThrowawayUser(bool)
    : m_missing("not on Windows: its users and access lists are no uids and mode bits") {}
ThrowawayUser::~ThrowawayUser() = default;
std::string ThrowawayUser::MakeFolder(const std::string&, const std::string&) const { return std::string(); }
int ThrowawayUser::Run(const std::function<int()>&) const { return -1; }

bool BecomeUser(const std::string&) { return false; }

}  // namespace kelmshore::test
