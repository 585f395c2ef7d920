#pragma once
// The persistent progress store: a table from case-sensitive text keys to signed
// 32-bit integers. A key that was never written reads 0. Reads are served from an
// in-memory image; a write is made durable first and only then applied to the image,
// so a write that fails leaves the store as it was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace cb {

// A store file that cannot be opened or written. The message names the file and what
// is wrong with it; a file refused at open is left exactly as it was.
class StoreError : public std::runtime_error {
 public:
  StoreError(std::filesystem::path file, const std::string& problem);
  const std::filesystem::path& File() const { return file_; }

 private:
  std::filesystem::path file_;
};

class ProgressStore {
 public:
  using WriteObserver = std::function<void(std::string_view key, std::int32_t value)>;

  ProgressStore() = default;
  ProgressStore(const ProgressStore&) = delete;
  ProgressStore& operator=(const ProgressStore&) = delete;
  virtual ~ProgressStore() = default;

  // The stored value, 0 when the key was never written.
  std::int32_t ReadInt(std::string_view key) const;
  // Persists the value, then updates the image, then calls the write observer (if
  // set). Throws StoreError when the value cannot be persisted; nothing changes then.
  void WriteInt(std::string_view key, std::int32_t value);
  // Every key with its value, sorted by key.
  std::vector<std::pair<std::string, std::int32_t>> All() const;
  // Called after every successful WriteInt, also when the value is unchanged.
  // An empty function removes the observer.
  void SetWriteObserver(WriteObserver observer);

 protected:
  // Durable write of one key; throws StoreError on failure.
  virtual void Persist(std::string_view key, std::int32_t value) = 0;

  std::map<std::string, std::int32_t, std::less<>> values_;  // the in-memory image

 private:
  WriteObserver observer_;
};

// A store that lives in memory only (tests, fresh runs that must not touch disk).
class MemoryProgressStore final : public ProgressStore {
 protected:
  void Persist(std::string_view, std::int32_t) override {}
};

// A store kept in an SQLite database file.
//
// Layout: table progress(key TEXT PRIMARY KEY, value INTEGER), marked with
// PRAGMA application_id = kApplicationId and PRAGMA user_version = kSchemaVersion.
//
// Creation: only a missing file or one of size 0 becomes a store. The new store is
// built complete in "<file>-new" beside it, synced, renamed into place and the
// directory synced, so a crash at any moment leaves no file (or the empty file that
// was there) or a complete store; a "<file>-new" left by a crash is replaced by the
// next creation. Creators in one directory take turns on a lock of the directory.
//
// Opening: any other file is checked completely before anything is written: its
// marks, its table, SQLite's integrity check of every page, and every row. A file
// that fails is refused with its bytes (and its log's) unchanged.
//
// Durability: WAL journal with synchronous=FULL and one autocommit statement per
// write, so every WriteInt is committed and synced to the log when it returns.
//
// Locking: the connection runs in exclusive locking mode and holds its file lock from
// open to close, so a store already open in another process (or through another
// connection) is refused as locked instead of being shared. In this mode SQLite keeps
// the WAL index in process memory (no -shm file); durability is unaffected, the log is
// replayed by the next open after a crash.
class SqliteProgressStore final : public ProgressStore {
 public:
  static constexpr std::int32_t kApplicationId = 0x43427067;  // "CBpg"
  static constexpr std::int32_t kSchemaVersion = 1;

  // The steps of creating a new store, in order; kDone follows the last one.
  enum class CreationStep {
    kLockDirectory,    // take the directory's creation lock
    kRemoveLeftovers,  // remove a "<file>-new" (and its logs) left by a crash
    kCreateTemporary,  // create "<file>-new", empty
    kBuildTables,      // one transaction: the table and both marks
    kSwitchToWal,      // the WAL journal, recorded in the header
    kCloseTemporary,   // close SQLite's connection to it
    kSyncTemporary,    // fsync "<file>-new"
    kRenameIntoPlace,  // rename it to the store's name
    kSyncDirectory,    // fsync the directory (and any directory created for it)
    kDone,
  };
  static constexpr int kCreationSteps = static_cast<int>(CreationStep::kDone) + 1;
  static const char* StepName(CreationStep step);
  // Called as each creation step begins (and with kDone after the last): the crash
  // tests stop the process there. Null (the default) calls nothing.
  using CreationHook = void (*)(CreationStep step);
  static void SetCreationHook(CreationHook hook);

  // Opens the store, creating the file (and its parent directories) if it is missing
  // or empty, and loads every value. Throws StoreError if the path is a directory or
  // not a regular file, is unreadable or read-only, cannot be created, is not a
  // database, has another schema, is damaged, holds a bad row, or is locked by
  // another process.
  static std::unique_ptr<SqliteProgressStore> Open(const std::filesystem::path& file);

  SqliteProgressStore(const SqliteProgressStore&) = delete;
  SqliteProgressStore& operator=(const SqliteProgressStore&) = delete;
  ~SqliteProgressStore() override;

  // The absolute path of the database file.
  const std::filesystem::path& File() const { return file_; }

 protected:
  void Persist(std::string_view key, std::int32_t value) override;

 private:
  SqliteProgressStore(std::filesystem::path file, sqlite3* db);
  [[noreturn]] void Fail(std::string_view doing, int rc) const;
  void Exec(const char* sql, std::string_view doing);
  std::int64_t QueryInt(const char* sql, std::string_view doing);
  std::string QueryText(const char* sql, std::string_view doing);
  void Validate();
  void Load();

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
};

// Where the game keeps its store: $CELLBREAK_STORE if set, else
// $XDG_DATA_HOME/cellbreak/progress.db (an absolute XDG_DATA_HOME only), else
// $HOME/.local/share/cellbreak/progress.db. Empty variables count as unset.
// Throws StoreError when none of them gives a location.
std::filesystem::path DefaultStorePath();

}  // namespace cb
