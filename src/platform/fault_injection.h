// A seam through which tests make the file layer's OS calls fail as a full
// disk, a broken device or a denied access would. Each thread has its own
// injector, none unless a test installs one, so normal use pays one
// thread-local pointer check per call and shares nothing between threads.
#pragma once

namespace kelmshore::detail {

enum class FileOperation { Open, Read, Write, Sync, Close, Rename, SetLength };

class FaultInjector {
 public:
  virtual ~FaultInjector() = default;
  // Asked before each file operation of the thread that installed it: 0 lets
  // the operation run, an OS error code (see os_errors.h) makes it
  // fail with that code, leaving the file untouched. A close that fails this
  // way still releases its handle, as a real one does.
  virtual int BeforeFileOperation(FileOperation operation) = 0;
  // Whether saves may create their temporary files unnamed (O_TMPFILE):
  // false stands in for a file system that cannot.
  virtual bool OffersUnnamedFiles() { return true; }
};

// Installs an injector on the calling thread for a scope; scopes nest.
class ScopedFaultInjection {
 public:
  explicit ScopedFaultInjection(FaultInjector& injector) : m_previous(s_active) { s_active = &injector; }
  ~ScopedFaultInjection() { s_active = m_previous; }
  ScopedFaultInjection(const ScopedFaultInjection&) = delete;
  ScopedFaultInjection& operator=(const ScopedFaultInjection&) = delete;

  static FaultInjector* Active() { return s_active; }

 private:
  static inline thread_local FaultInjector* s_active = nullptr;
  FaultInjector* m_previous;
};

// The error an installed injector chooses for the operation; 0 without one.
inline int InjectedFault(FileOperation operation) {
  FaultInjector* injector = ScopedFaultInjection::Active();
  return injector == nullptr ? 0 : injector->BeforeFileOperation(operation);
}

inline bool UnnamedFilesOffered() {
  FaultInjector* injector = ScopedFaultInjection::Active();
  return injector == nullptr || injector->OffersUnnamedFiles();
}

}  // namespace kelmshore::detail
