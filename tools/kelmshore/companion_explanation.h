// The companion product's detection, step by step: the library's decision
// retraced through the public VX_Registry and GetVersionFromString, so that
// a person sees why the generation is what it is.
#pragma once

#include <string>
#include <vector>

namespace kelmshore::tool {

struct CompanionExplanation {
  std::vector<std::string> steps;  // one line each, in the order they are taken
  int generation = 0;              // what the steps conclude
};

CompanionExplanation ExplainCompanion();

}  // namespace kelmshore::tool
