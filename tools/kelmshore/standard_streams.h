// "-" for standard input and output where a command reads or writes a file.
#pragma once

#include <optional>
#include <string>

namespace kelmshore::tool {

inline bool IsStandardStream(const std::string& name) { return name == "-"; }

// Everything on standard input; nothing, with the reason in problem, when
// it cannot be read.
std::optional<std::string> ReadStandardInput(std::string& problem);

// A private copy of some bytes in the temporary folder, for the library,
// which reads files by name; removed with the object.
class TemporaryCopy {
 public:
  explicit TemporaryCopy(const std::string& bytes);
  ~TemporaryCopy();
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;

  // Empty when the copy could not be made; problem says why.
  const std::string& Path() const { return m_path; }
  const std::string& Problem() const { return m_problem; }

 private:
  std::string m_path;
  std::string m_problem;
};

}  // namespace kelmshore::tool
