#include "platform/store/ProgressStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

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

// What an SQLite result code means for the player's store file.
std::string Describe(sqlite3* db, int rc) {
  std::string what;
  switch (rc & 0xff) {
    case SQLITE_NOTADB: what = "is not a database file"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: what = "is locked: another process (or connection) has the store open"; break;
    case SQLITE_CORRUPT: what = "is damaged"; break;
    case SQLITE_READONLY: what = "cannot be written (read-only)"; break;
    case SQLITE_CANTOPEN: what = "cannot be opened"; break;
    case SQLITE_PERM:
    case SQLITE_AUTH: what = "access denied"; break;
    case SQLITE_FULL: what = "cannot be written: disk full"; break;
    case SQLITE_IOERR: what = "input/output error"; break;
    default: what = "database error"; break;
  }
  what += " (";
  what += db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  if (db != nullptr) {
    if (int err = sqlite3_system_errno(db); err != 0) {
      what += "; ";
      what += std::strerror(err);
    }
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
  throw StoreError(file_, Describe(db_, rc) + " while " + std::string(doing));
}

void SqliteProgressStore::Exec(const char* sql, std::string_view doing) {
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

void SqliteProgressStore::CheckOrCreateSchema() {
  // The first access reads the header and takes the file lock (held until close).
  const std::int64_t pages = QueryInt("PRAGMA page_count", "reading the database header");
  if (pages == 0) {
    // An empty or new file: nothing to lose, make it a store. One transaction, so a
    // crash leaves either an empty file or a complete store.
    if (QueryText("PRAGMA journal_mode = WAL", "switching to the WAL journal") != "wal") {
      throw StoreError(file_, "cannot use the WAL journal");
    }
    Exec(kCreateSchema, "creating the store");
    return;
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
  // Stays a no-op (no write) for a store that is already in WAL mode.
  if (QueryText("PRAGMA journal_mode = WAL", "switching to the WAL journal") != "wal") {
    throw StoreError(file_, "cannot use the WAL journal");
  }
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

std::unique_ptr<SqliteProgressStore> SqliteProgressStore::Open(const fs::path& requested) {
  std::error_code ec;
  fs::path file = fs::absolute(requested, ec);
  if (ec) file = requested;

  const fs::file_status status = fs::status(file, ec);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) throw StoreError(file, "is a directory, not a store file");
    if (!fs::is_regular_file(status)) throw StoreError(file, "is not a regular file");
  } else if (!file.parent_path().empty()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) throw StoreError(file, "cannot create its directory " + file.parent_path().string() + ": " + ec.message());
  }

  // A log that is already there may hold another program's uncommitted pages; one
  // that SQLite creates during a refused open is empty and is removed again.
  const bool had_log = fs::exists(file.string() + "-wal", ec);

  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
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
    store->CheckOrCreateSchema();
    store->Exec("PRAGMA synchronous = FULL", "setting synchronous writes");
    store->Load();
  } catch (const StoreError&) {
    if (!had_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    throw;
  }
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
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  if (rc != SQLITE_DONE) {
    const std::string message = Describe(db_, rc) + " while writing key \"" + std::string(key) + "\"";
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
