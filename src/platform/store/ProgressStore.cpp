#include "platform/store/ProgressStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace cb {

namespace fs = std::filesystem;

StoreError::StoreError(fs::path file, const std::string& problem)
    : std::runtime_error("progress store " + file.string() + ": " + problem), file_(std::move(file)) {}

// ---- ProgressStore ---------------------------------------------------------

std::int32_t ProgressStore::ReadInt(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

void ProgressStore::WriteInt(std::string_view key, std::int32_t value) {
  Persist(key, value);  // throws before the image changes
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  if (observer_) observer_(key, value);
}

std::vector<std::pair<std::string, std::int32_t>> ProgressStore::All() const {
  return {values_.begin(), values_.end()};
}

void ProgressStore::SetWriteObserver(WriteObserver observer) { observer_ = std::move(observer); }

// ---- SqliteProgressStore ---------------------------------------------------

namespace {

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE progress ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value INTEGER NOT NULL"
    "    CHECK (typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)"
    ") WITHOUT ROWID;"
    "PRAGMA application_id = 1128427623;"  // SqliteProgressStore::kApplicationId
    "PRAGMA user_version = 1;"             // SqliteProgressStore::kSchemaVersion
    "COMMIT;";
static_assert(SqliteProgressStore::kApplicationId == 1128427623);
static_assert(SqliteProgressStore::kSchemaVersion == 1);

constexpr const char* kUpsert =
    "INSERT INTO progress (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";

// What an SQLite result code means for the player's store file. SQLite does not
// always keep the errno of a failed write (EFBIG, say), so the caller passes errno
// as it was right after the failing call.
std::string Describe(sqlite3* db, int rc, int errnoAfter) {
  int err = db != nullptr ? sqlite3_system_errno(db) : 0;
  if (err == 0 && ((rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_CANTOPEN)) {
    err = errnoAfter;
  }
  const bool io = (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_FULL;
  std::string what;
  if (io && err == EFBIG) {
    what = "cannot be written: the file-size limit is reached";
  } else if (io && err == EDQUOT) {
    what = "cannot be written: disk quota exceeded";
  } else if ((rc & 0xff) == SQLITE_FULL || (io && err == ENOSPC)) {
    what = "cannot be written: disk full";
  } else {
    switch (rc & 0xff) {
      case SQLITE_NOTADB: what = "is not a database file"; break;
      case SQLITE_BUSY:
      case SQLITE_LOCKED: what = "is locked: another process (or connection) has the store open"; break;
      case SQLITE_CORRUPT: what = "is damaged"; break;
      case SQLITE_READONLY: what = "cannot be written (read-only)"; break;
      case SQLITE_CANTOPEN: what = "cannot be opened"; break;
      case SQLITE_PERM:
      case SQLITE_AUTH: what = "access denied"; break;
      case SQLITE_IOERR: what = "input/output error"; break;
      default: what = "database error"; break;
    }
  }
  what += " (";
  what += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (err != 0) {
    what += "; ";
    what += std::strerror(err);
  }
  what += ")";
  return what;
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql, int& rc) { rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace

SqliteProgressStore::SqliteProgressStore(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

SqliteProgressStore::~SqliteProgressStore() {
  sqlite3_finalize(upsert_);
  // Every statement is finalized, so close cannot be refused; it checkpoints the log
  // into the database file (once the store was accepted) and releases the lock.
  sqlite3_close_v2(db_);
}

void SqliteProgressStore::Fail(std::string_view doing, int rc) const {
  const int err = errno;
  throw StoreError(file_, Describe(db_, rc, err) + " while " + std::string(doing));
}

void SqliteProgressStore::Exec(const char* sql, std::string_view doing) {
  errno = 0;
  if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK) Fail(doing, rc);
}

std::int64_t SqliteProgressStore::QueryInt(const char* sql, std::string_view doing) {
  int rc = SQLITE_OK;
  Statement st(db_, sql, rc);
  if (rc != SQLITE_OK) Fail(doing, rc);
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) Fail(doing, rc);
  return sqlite3_column_int64(st.get(), 0);
}

std::string SqliteProgressStore::QueryText(const char* sql, std::string_view doing) {
  int rc = SQLITE_OK;
  Statement st(db_, sql, rc);
  if (rc != SQLITE_OK) Fail(doing, rc);
  rc = sqlite3_step(st.get());
  if (rc != SQLITE_ROW) Fail(doing, rc);
  const unsigned char* text = sqlite3_column_text(st.get(), 0);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

void SqliteProgressStore::Validate() {
  // The first access reads the header and takes the file lock (held until close).
  // Nothing here writes: a file that fails any check keeps its bytes.
  if (QueryInt("PRAGMA page_count", "reading the database header") == 0) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file_, ec);
    const std::string bytes = ec ? "unknown size" : std::to_string(size) + (size == 1 ? " byte" : " bytes");
    throw StoreError(file_, "is not a database file (" + bytes + ", less than one database page)");
  }
  // A header whose file format write version is later than this SQLite knows
  // (offset 18 above 2) opens for reading only: every write would fail.
  if (sqlite3_db_readonly(db_, "main") == 1) {
    throw StoreError(file_, "is in a later database file format that this build can only read");
  }
  const std::int64_t app = QueryInt("PRAGMA application_id", "reading the database header");
  if (app != kApplicationId) {
    throw StoreError(
        file_, "is a database of another kind, not a progress store (application_id " + std::to_string(app) + ")");
  }
  const std::int64_t version = QueryInt("PRAGMA user_version", "reading the database header");
  if (version != kSchemaVersion) {
    throw StoreError(file_, "has progress store schema version " + std::to_string(version) +
                                ", this build reads version " + std::to_string(kSchemaVersion));
  }
  const std::int64_t tables =
      QueryInt("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'progress'", "reading the schema");
  if (tables != 1) throw StoreError(file_, "has the progress store mark but no progress table");

  // Every page, also those that reading the rows never touches (free lists, header
  // fields, unused cells). Stores are small, so the full check costs little.
  int rc = SQLITE_OK;
  Statement check(db_, "PRAGMA integrity_check(20)", rc);
  if (rc != SQLITE_OK) Fail("checking its integrity", rc);
  std::vector<std::string> problems;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check.get(), 0);
    problems.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
  }
  if (rc != SQLITE_DONE) Fail("checking its integrity", rc);
  if (problems.size() != 1 || problems.front() != "ok") {
    std::string list;
    for (const std::string& p : problems) list += (list.empty() ? "" : "; ") + p;
    throw StoreError(file_, "is damaged (integrity check: " + list + ")");
  }
  Load();
}

void SqliteProgressStore::Load() {
  int rc = SQLITE_OK;
  Statement st(db_, "SELECT key, value FROM progress", rc);
  if (rc != SQLITE_OK) Fail("reading the progress table", rc);
  while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    sqlite3_stmt* row = st.get();
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT || sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
      throw StoreError(file_, "holds a row that is not a text key with an integer value");
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
    std::string key(text, static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
    const std::int64_t value = sqlite3_column_int64(row, 1);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
      throw StoreError(file_, "holds a value outside the 32-bit range under key \"" + key + "\"");
    }
    values_.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
  }
  if (rc != SQLITE_DONE) Fail("reading the progress table", rc);
}

// ---- creating a store --------------------------------------------------------

namespace {

SqliteProgressStore::CreationHook creationHook = nullptr;

void Reach(SqliteProgressStore::CreationStep step) {
  if (creationHook != nullptr) creationHook(step);
}

std::string SystemError(int err) { return std::strerror(err); }

// A file descriptor, closed with its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The logs SQLite keeps beside a database file.
constexpr const char* kLogSuffixes[] = {"-wal", "-journal", "-shm"};

// A log beside the file that holds something: its pages belong to that file, and a
// new store put in its place would take them for its own.
bool HoldsData(const fs::path& log) {
  struct stat st {};
  return ::lstat(log.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size > 0);
}

std::optional<fs::path> LogWithContent(const fs::path& file) {
  for (const char* suffix : {"-wal", "-journal"}) {
    if (fs::path log = file.string() + suffix; HoldsData(log)) return log;
  }
  return std::nullopt;
}

// The database header carries the store's application_id (bytes 68 to 71).
bool MarkedAsStore(const fs::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  unsigned char header[100];
  if (!fd.ok() || ::pread(fd.get(), header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) return false;
  const std::uint32_t id = std::uint32_t{header[68]} << 24 | std::uint32_t{header[69]} << 16 |
                           std::uint32_t{header[70]} << 8 | std::uint32_t{header[71]};
  return std::memcmp(header, "SQLite format 3", 16) == 0 &&
         id == static_cast<std::uint32_t>(SqliteProgressStore::kApplicationId);
}

[[noreturn]] void ThrowLeftLog(const fs::path& file, bool exists, const fs::path& log) {
  throw StoreError(file, std::string(exists ? "is empty" : "is missing") + ", but its log " + log.string() +
                             " holds data; neither is touched");
}

void SyncDirectory(const fs::path& file, const fs::path& dir) {
  Descriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Some file systems cannot sync a directory (EINVAL); their renames are what they are.
  if (!fd.ok() || (::fsync(fd.get()) != 0 && errno != EINVAL)) {
    throw StoreError(file, "cannot sync its directory " + dir.string() + ": " + SystemError(errno));
  }
}

// Removes the temporary store and its logs on every way out but success.
class Temporary {
 public:
  explicit Temporary(fs::path path) : path_(std::move(path)) {}
  ~Temporary() {
    if (keep_) return;
    for (const char* suffix : kLogSuffixes) ::unlink((path_.string() + suffix).c_str());
    ::unlink(path_.c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  const fs::path& path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

// Builds a complete store at temp (an empty file) in one transaction, in WAL mode,
// everything in the database file itself when this returns.
void BuildStore(const fs::path& file, const fs::path& temp) {
  using Step = SqliteProgressStore::CreationStep;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  auto fail = [&](std::string_view doing, int code) {
    const int err = errno;
    const std::string message = "cannot be created: " + Describe(db, code, err) + " while " + std::string(doing);
    sqlite3_close_v2(db);
    throw StoreError(file, message);
  };
  if (rc != SQLITE_OK) fail("opening " + temp.string(), rc);
  sqlite3_extended_result_codes(db, 1);
  auto exec = [&](const char* sql, std::string_view doing) {
    errno = 0;
    if (int code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr); code != SQLITE_OK) fail(doing, code);
  };
  // Exclusive locking keeps the WAL index in memory: no -shm file to leave behind.
  exec("PRAGMA locking_mode = EXCLUSIVE; PRAGMA synchronous = FULL", "setting up " + temp.string());
  // The tables are written through the rollback journal, so they are in the database
  // file itself once committed; the WAL switch then only rewrites the header.
  Reach(Step::kBuildTables);
  exec(kCreateSchema, "creating the store in " + temp.string());
  Reach(Step::kSwitchToWal);
  {
    Statement st(db, "PRAGMA journal_mode = WAL", rc);
    if (rc == SQLITE_OK) rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) fail("switching " + temp.string() + " to the WAL journal", rc);
    const unsigned char* mode = sqlite3_column_text(st.get(), 0);
    if (mode == nullptr || std::string_view(reinterpret_cast<const char*>(mode)) != "wal") {
      sqlite3_close_v2(db);
      throw StoreError(file, "cannot be created: the file system of " + temp.string() + " cannot hold a WAL journal");
    }
  }
  Reach(Step::kCloseTemporary);
  rc = sqlite3_close(db);
  db = nullptr;
  if (rc != SQLITE_OK)
    throw StoreError(file, "cannot be created: " + Describe(nullptr, rc, errno) + " while closing it");
  if (LogWithContent(temp)) throw StoreError(file, "cannot be created: a log of " + temp.string() + " was left over");
}

}  // namespace

const char* SqliteProgressStore::StepName(CreationStep step) {
  switch (step) {
    case CreationStep::kLockDirectory: return "lock the directory";
    case CreationStep::kRemoveLeftovers: return "remove leftovers";
    case CreationStep::kCreateTemporary: return "create the temporary file";
    case CreationStep::kBuildTables: return "build the tables";
    case CreationStep::kSwitchToWal: return "switch to the WAL journal";
    case CreationStep::kCloseTemporary: return "close the temporary file";
    case CreationStep::kSyncTemporary: return "sync the temporary file";
    case CreationStep::kRenameIntoPlace: return "rename into place";
    case CreationStep::kSyncDirectory: return "sync the directory";
    case CreationStep::kDone: return "done";
  }
  return "?";
}

void SqliteProgressStore::SetCreationHook(CreationHook hook) { creationHook = hook; }

namespace {

// Makes a new store at file, which is missing or empty (and has no log with content)
// when this is called. Returns without a change if another process made it a store
// meanwhile: the caller opens it like any other file.
void CreateStore(const fs::path& file) {
  using Step = SqliteProgressStore::CreationStep;
  std::error_code ec;
  fs::path target = file;
  // Through a link the store is made where the link points, and the link stays.
  for (int links = 0; fs::is_symlink(fs::symlink_status(target, ec)); ++links) {
    fs::path pointee = fs::read_symlink(target, ec);
    if (ec || links == 40) throw StoreError(file, "cannot follow the link " + target.string());
    target = fs::weakly_canonical(target.parent_path() / pointee, ec);  // absolute pointees stay as they are
    if (ec) throw StoreError(file, "cannot follow the link: " + ec.message());
  }
  const fs::path dir = target.parent_path();
  // The directories to create, innermost first; each is synced into its parent.
  std::vector<fs::path> created;
  for (fs::path p = dir; !p.empty() && !fs::exists(p, ec) && p != p.parent_path(); p = p.parent_path()) {
    created.push_back(p);
  }
  if (!created.empty()) {
    fs::create_directories(dir, ec);
    if (ec) throw StoreError(file, "cannot create its directory " + dir.string() + ": " + ec.message());
  }

  Reach(Step::kLockDirectory);
  Descriptor lock(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!lock.ok()) throw StoreError(file, "cannot open its directory " + dir.string() + ": " + SystemError(errno));
  while (::flock(lock.get(), LOCK_EX) != 0) {
    // A file system without locks still gets its store; only concurrent first
    // starts on it go unguarded.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) break;
    if (errno != EINTR) throw StoreError(file, "cannot lock its directory " + dir.string() + ": " + SystemError(errno));
  }
  // Decided again under the lock: another process may have made the store meanwhile.
  struct stat st {};
  const bool replacing = ::stat(target.c_str(), &st) == 0;
  if (replacing && (!S_ISREG(st.st_mode) || st.st_size != 0)) return;
  if (const std::optional<fs::path> log = LogWithContent(target)) ThrowLeftLog(file, replacing, *log);

  Temporary temp(target.string() + "-new");
  Reach(Step::kRemoveLeftovers);
  // Logs first: a journal left without its database could otherwise be replayed into
  // the new one.
  for (const char* suffix : kLogSuffixes) {
    const std::string log = temp.path().string() + suffix;
    if (::unlink(log.c_str()) != 0 && errno != ENOENT) {
      throw StoreError(file, "cannot remove " + log + ", left by an interrupted creation: " + SystemError(errno));
    }
  }
  if (::unlink(temp.path().c_str()) != 0 && errno != ENOENT) {
    throw StoreError(
        file, "cannot remove " + temp.path().string() + ", left by an interrupted creation: " + SystemError(errno));
  }

  Reach(Step::kCreateTemporary);
  {
    Descriptor fd(::open(temp.path().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.ok()) throw StoreError(file, "cannot be created in " + dir.string() + ": " + SystemError(errno));
    // An empty file that the player made keeps its permissions.
    if (replacing && ::fchmod(fd.get(), st.st_mode & 07777) != 0) {
      throw StoreError(file, "cannot give the new store the permissions of the empty file: " + SystemError(errno));
    }
  }
  BuildStore(file, temp.path());

  Reach(Step::kSyncTemporary);
  {
    Descriptor fd(::open(temp.path().c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok() || ::fsync(fd.get()) != 0) {
      throw StoreError(file, "cannot be created: cannot sync " + temp.path().string() + ": " + SystemError(errno));
    }
  }
  Reach(Step::kRenameIntoPlace);
  if (::rename(temp.path().c_str(), target.c_str()) != 0) {
    throw StoreError(file,
                     "cannot be created: cannot rename " + temp.path().string() + " into place: " + SystemError(errno));
  }
  temp.Keep();
  Reach(Step::kSyncDirectory);
  SyncDirectory(file, dir);
  for (const fs::path& d : created) SyncDirectory(file, d.parent_path());
  Reach(Step::kDone);
}

}  // namespace

std::unique_ptr<SqliteProgressStore> SqliteProgressStore::Open(const fs::path& requested) {
  std::error_code ec;
  fs::path file = fs::absolute(requested, ec);
  if (ec) file = requested;

  const fs::file_status status = fs::status(file, ec);
  const bool exists = fs::exists(status);
  if (exists) {
    if (fs::is_directory(status)) throw StoreError(file, "is a directory, not a store file");
    if (!fs::is_regular_file(status)) throw StoreError(file, "is not a regular file");
  }
  // Only a missing or empty file is made a store. Beside a log with content it is
  // neither: the log's pages belong to some database, which SQLite would drop (or
  // replay into the new store).
  if (!exists || fs::file_size(file, ec) == 0) {
    if (const std::optional<fs::path> log = LogWithContent(file)) ThrowLeftLog(file, exists, *log);
    CreateStore(file);
  }

  // SQLite rolls a rollback journal with content back into its database on the first
  // read. That is recovery for a store of ours, and a change to anyone else's file.
  if (const fs::path journal = file.string() + "-journal"; HoldsData(journal) && !MarkedAsStore(file)) {
    throw StoreError(file, "is not a progress store, and its rollback journal " + journal.string() +
                               " holds an unfinished transaction; neither is touched");
  }

  // A log that is already there may hold another program's uncommitted pages; one
  // that SQLite creates during a refused open is empty and is removed again.
  const bool had_log = fs::exists(file.string() + "-wal", ec);

  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // The store owns the connection from here on, so every throw below closes it.
  std::unique_ptr<SqliteProgressStore> store(new SqliteProgressStore(file, db));
  if (rc != SQLITE_OK) store->Fail("opening", rc);
  sqlite3_extended_result_codes(db, 1);
  if (sqlite3_db_readonly(db, "main") == 1) {
    throw StoreError(file, "cannot be opened for writing (read-only file or directory)");
  }
  // Until the file is accepted as a store, closing must not checkpoint a log into it.
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, 0);
  store->Exec("PRAGMA locking_mode = EXCLUSIVE", "setting the locking mode");
  try {
    store->Validate();
  } catch (const StoreError&) {
    if (!had_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    throw;
  }
  // Accepted: from here on the store may be written. A store made in the rollback
  // journal is switched to WAL now (nothing is written for one in WAL already).
  if (store->QueryText("PRAGMA journal_mode = WAL", "switching to the WAL journal") != "wal") {
    throw StoreError(file, "cannot use the WAL journal");
  }
  store->Exec("PRAGMA synchronous = FULL", "setting synchronous writes");
  const int prc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &store->upsert_, nullptr);
  if (prc != SQLITE_OK) store->Fail("preparing the write statement", prc);
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return store;
}

void SqliteProgressStore::Persist(std::string_view key, std::int32_t value) {
  // An empty view may carry a null pointer, which SQLite would bind as NULL.
  const char* text = key.data() != nullptr ? key.data() : "";
  int rc = sqlite3_bind_text(upsert_, 1, text, static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, value);
  errno = 0;
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  const int err = errno;
  if (rc != SQLITE_DONE) {
    const std::string message = Describe(db_, rc, err) + " while writing key \"" + std::string(key) + "\"";
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    throw StoreError(file_, message);
  }
  sqlite3_reset(upsert_);
  sqlite3_clear_bindings(upsert_);
}

// ---- default location --------------------------------------------------------

fs::path DefaultStorePath() {
  auto env = [](const char* name) -> std::string {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
  };
  if (std::string store = env("CELLBREAK_STORE"); !store.empty()) return store;
  if (fs::path xdg = env("XDG_DATA_HOME"); xdg.is_absolute()) return xdg / "cellbreak" / "progress.db";
  if (std::string home = env("HOME"); !home.empty())
    return fs::path(home) / ".local" / "share" / "cellbreak" / "progress.db";
  throw StoreError("progress.db", "no location: CELLBREAK_STORE, XDG_DATA_HOME and HOME are all unset");
}

}  // namespace cb
