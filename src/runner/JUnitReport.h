#pragma once
// A JUnit XML report of scenario runs for CI: one test case per scenario file,
// in the form the common JUnit schema (as CI servers validate it) accepts.
#include <filesystem>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace cb {

class JUnitReport {
 public:
  // When and where the run happened, for the suite's attributes.
  struct Run {
    std::string timestamp;  // "2026-12-23T20:45:00" (UTC)
    std::string hostname;
  };
  // The machine's name and the time now.
  static Run Now();
  static std::string Xml(const std::vector<ScenarioResult>& results, const Run& run);
  // Writes the report; false (with the reason in `error`) when the file cannot be written.
  static bool Write(const std::filesystem::path& file, const std::vector<ScenarioResult>& results, const Run& run,
                    std::string* error);
};

}  // namespace cb
