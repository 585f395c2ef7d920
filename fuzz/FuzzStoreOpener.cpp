// The store opener on hostile files: a file is refused with a StoreError and left
// byte for byte as it was, or it is opened as a store whose values read back and
// whose write holds: the open checks the whole file, so no damage is left for a
// write to find.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "platform/store/ProgressStore.h"

namespace {

namespace fs = std::filesystem;

// A directory of this process's own, removed when it exits.
struct ScratchDirectory {
  fs::path path = fs::temp_directory_path() / ("cellbreak-fuzz-store-" + std::to_string(::getpid()));
  ScratchDirectory() { fs::create_directories(path); }
  ~ScratchDirectory() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

const fs::path& Directory() {
  static const ScratchDirectory dir;
  return dir.path;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fs::path file = Directory() / "progress.db";
  for (const char* suffix : {"", "-wal", "-journal", "-shm"}) fs::remove(file.string() + suffix);
  const std::string input(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(file, std::ios::binary);
    out << input;
  }
  std::unique_ptr<cb::SqliteProgressStore> store;
  try {
    store = cb::SqliteProgressStore::Open(file);
  } catch (const cb::StoreError&) {
    if (Contents(file) != input) std::abort();  // a refused file is never changed
    return 0;
  }
  // An accepted file is a working store: what it held reads back, a write holds.
  const auto values = store->All();
  try {
    store->WriteInt("FuzzKey", 7);
  } catch (const cb::StoreError&) {
    std::abort();  // damage that the open let through
  }
  store.reset();
  auto reopened = cb::SqliteProgressStore::Open(file);
  if (reopened->ReadInt("FuzzKey") != 7) std::abort();
  for (const auto& [key, value] : values)
    if (key != "FuzzKey" && reopened->ReadInt(key) != value) std::abort();
  return 0;
}
