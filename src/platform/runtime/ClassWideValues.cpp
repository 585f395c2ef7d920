#include "platform/runtime/ClassWideValues.h"

#include <map>
#include <mutex>

namespace cb {

namespace {
struct Table {
  std::mutex mutex;
  // Readers are never removed, so a pointer handed out stays valid; replacing one
  // assigns in place.
  std::map<std::string, ClassWideValues::Reader, std::less<>> readers;
};
Table& Values() {
  static Table table;
  return table;
}
}  // namespace

void ClassWideValues::Register(std::string name, Reader reader) {
  Table& t = Values();
  std::lock_guard lock(t.mutex);
  t.readers[std::move(name)] = reader;
}

const ClassWideValues::Reader* ClassWideValues::Find(std::string_view name) {
  Table& t = Values();
  std::lock_guard lock(t.mutex);
  auto it = t.readers.find(name);
  return it == t.readers.end() ? nullptr : &it->second;
}

std::vector<std::string> ClassWideValues::Names() {
  Table& t = Values();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (const auto& [name, reader] : t.readers) out.push_back(name);
  return out;
}

}  // namespace cb
