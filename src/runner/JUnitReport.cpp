/*
 * Turns scenario results into one JUnit XML document and writes it to a file. Now takes the host
 * name and the UTC time that Xml puts on the suite, so a caller that wants the start time must
 * call it before playing. Xml first sums the totals and settles the case names, because both stand
 * in the document before the cases. Escape prepares attribute values, Text prepares element
 * content.
 */
#include "runner/JUnitReport.h"

#include <unistd.h>

#include <ctime>
#include <fstream>
#include <map>

#include <fmt/format.h>

namespace cb {

namespace {
// Line breaks and tabs become character references because an XML parser turns raw ones in an
// attribute into spaces. The bytes are read as unsigned, so those from 0x80 up pass the
// control-character test and UTF-8 text stays whole.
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
    // This sequence can only stem from a real line break: an ampersand in the text has already
    // become "&amp;", so a literal "&#10;" arrives as "&amp;#10;" and is left alone.
    if (out.compare(i, 5, "&#10;") == 0) {
      restored += '\n';
      // Skips four of the five characters; the loop's own step takes the fifth.
      i += 4;
    } else {
      restored += out[i];
    }
  }
  return restored;
}
}  // namespace

JUnitReport::Run JUnitReport::Now() {
  Run run;
  // The zeroed buffer and the byte held back keep the name terminated even when gethostname cuts a
  // long one short.
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) == 0) run.hostname = host;
  if (run.hostname.empty()) run.hostname = "localhost";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
  run.timestamp = stamp;
  return run;
}

std::string JUnitReport::Xml(const std::vector<ScenarioResult>& results, const Run& run) {
  std::size_t failures = 0;
  std::size_t skipped = 0;
  double time = 0;
  for (const ScenarioResult& r : results) {
    failures += r.passed ? 0 : 1;
    // An expected failure counts as skipped, in line with the element written for it below.
    skipped += r.skipped || r.expectedFailure ? 1 : 0;
    time += r.realSeconds;
  }
  // Case names are unique: a name met again gets its number.
  std::vector<std::string> names;
  std::map<std::string, int> seen;
  for (const ScenarioResult& r : results) {
    std::string name = r.caseName.empty() ? r.file : r.caseName;
    // The first case keeps its plain name; the second "a.scn" becomes "a.scn (2)".
    if (const int n = ++seen[name]; n > 1) name += fmt::format(" ({})", n);
    names.push_back(std::move(name));
  }
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += fmt::format("<testsuites tests=\"{}\" failures=\"{}\" errors=\"0\" time=\"{:.3f}\">\n", results.size(),
                     failures, time);
  out += fmt::format(
      "  <testsuite name=\"scenarios\" tests=\"{}\" failures=\"{}\" errors=\"0\" skipped=\"{}\" time=\"{:.3f}\" "
      "timestamp=\"{}\" hostname=\"{}\">\n",
      results.size(), failures, skipped, time, Escape(run.timestamp), Escape(run.hostname));
  // The schema has no place for a case's file but the suite's properties.
  if (!results.empty()) {
    out += "    <properties>\n";
    for (std::size_t i = 0; i < results.size(); ++i)
      out += fmt::format("      <property name=\"file of {}\" value=\"{}\"/>\n", Escape(names[i]),
                         Escape(results[i].file));
    out += "    </properties>\n";
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ScenarioResult& r = results[i];
    const std::string className = r.className.empty() ? "scenarios" : r.className;
    out += fmt::format("    <testcase name=\"{}\" classname=\"{}\" time=\"{:.3f}\">\n", Escape(names[i]),
                       Escape(className), r.realSeconds);
    // The schema knows no expected failure: it is a skipped case of that type.
    if (r.skipped) out += fmt::format("      <skipped type=\"skipped\" message=\"{}\"/>\n", Escape(r.reason));
    else if (r.expectedFailure)
      out += fmt::format("      <skipped type=\"expected failure\" message=\"{}\">{}</skipped>\n", Escape(r.reason),
                         Text(r.failure));
    if (!r.passed) {
      // A type set by the runner wins; without one, a fault in the scene data is told apart from
      // an expectation that did not hold.
      const std::string type = !r.failureType.empty() ? r.failureType : r.fault ? "scene-data fault" : "expectation";
      out += fmt::format("      <failure message=\"{}\" type=\"{}\">{}</failure>\n", Escape(r.failure), Escape(type),
                         Text(r.failure));
    }
    // The attachment line is how CI servers find a file that belongs to the case.
    std::string output = r.output;
    if (!r.snapshot.empty()) output += fmt::format("[[ATTACHMENT|{}]]\n", r.snapshot);
    out += fmt::format("      <system-out>{}</system-out>\n", Text(output));
    out += "    </testcase>\n";
  }
  out += "  </testsuite>\n</testsuites>\n";
  return out;
}

bool JUnitReport::Write(const std::filesystem::path& file, const std::vector<ScenarioResult>& results, const Run& run,
                        std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << Xml(results, run);
  if (!out) {
    if (error) *error = fmt::format("cannot write the JUnit report {}", file.string());
    return false;
  }
  return true;
}

}  // namespace cb
