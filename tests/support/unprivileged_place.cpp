/*
 * Decides once, at construction, who runs the steps: m_user stays empty when file modes already
 * bind this process, and Run then calls the step directly; a recorded m_missing makes Run give -1
 * without starting it.
 */
#include "support/file_modes.h"
#include "support/throwaway_user.h"

namespace kelmshore::test {

UnprivilegedPlace::UnprivilegedPlace(const std::string& parent) : m_folder(parent) {
  if (!WritesReadOnlyFiles()) return;
  m_user.emplace();
  if (!m_user->Usable()) {
    m_missing = "root may write any file, and no other user can be had: " + m_user->Missing();
    return;
  }
  m_folder = m_user->MakeFolder(parent, "unprivileged");
  if (m_folder.empty()) m_missing = "a folder of the throwaway user's own cannot be made";
}

int UnprivilegedPlace::Run(const std::function<int()>& step) const {
  if (!Usable()) return -1;
  return m_user ? m_user->Run(step) : step();
}

}  // namespace kelmshore::test
