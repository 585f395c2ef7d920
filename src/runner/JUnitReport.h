#pragma once
// A JUnit XML report of scenario runs for CI: one test case per scenario file.
#include <filesystem>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace cb {

class JUnitReport {
 public:
  static std::string Xml(const std::vector<ScenarioResult>& results);
  // Writes the report; false (with the reason in `error`) when the file cannot be written.
  static bool Write(const std::filesystem::path& file, const std::vector<ScenarioResult>& results, std::string* error);
};

}  // namespace cb
