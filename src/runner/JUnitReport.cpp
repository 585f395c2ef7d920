#include "runner/JUnitReport.h"

#include <fstream>

#include <fmt/format.h>

namespace cb {

namespace {
std::string Escape(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      case '\r': out += "&#13;"; break;
      default:
        // Other control characters are not allowed in XML 1.0 at all.
        if (c >= 0x20) out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Text(std::string_view s) {
  std::string out = Escape(s);
  std::string restored;
  // Element content keeps its line breaks readable.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out.compare(i, 5, "&#10;") == 0) {
      restored += '\n';
      i += 4;
    } else {
      restored += out[i];
    }
  }
  return restored;
}
}  // namespace

std::string JUnitReport::Xml(const std::vector<ScenarioResult>& results) {
  std::size_t failures = 0;
  double time = 0;
  for (const ScenarioResult& r : results) {
    failures += r.passed ? 0 : 1;
    time += r.realSeconds;
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += fmt::format("<testsuites tests=\"{}\" failures=\"{}\" errors=\"0\" time=\"{:.3f}\">\n", results.size(),
                     failures, time);
  out += fmt::format(
      "  <testsuite name=\"scenarios\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"0\" time=\"{:.3f}\">\n",
      results.size(), failures, time);
  for (const ScenarioResult& r : results) {
    const std::string name = std::filesystem::path(r.file).stem().string();
    out += fmt::format("    <testcase name=\"{}\" classname=\"scenarios\" file=\"{}\" time=\"{:.3f}\">\n", Escape(name),
                       Escape(r.file), r.realSeconds);
    if (!r.passed)
      out += fmt::format("      <failure message=\"{}\" type=\"{}\">{}</failure>\n", Escape(r.failure),
                         r.fault ? "scene-data fault" : "expectation", Text(r.failure));
    // The attachment line is how CI servers find a file that belongs to the case.
    std::string output = r.output;
    if (!r.snapshot.empty()) output += fmt::format("[[ATTACHMENT|{}]]\n", r.snapshot);
    out += fmt::format("      <system-out>{}</system-out>\n", Text(output));
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

bool JUnitReport::Write(const std::filesystem::path& file, const std::vector<ScenarioResult>& results,
                        std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << Xml(results);
  if (!out) {
    if (error) *error = fmt::format("cannot write the JUnit report {}", file.string());
    return false;
  }
  return true;
}

}  // namespace cb
