#include "platform/store/ProgressStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace cb {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system temp directory, removed with its contents.
class TempDir {
 public:
  TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("cellbreak-store-test-" + std::to_string(::getpid()) + "-" +
                                         std::to_string(counter++) + "-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& e : fs::recursive_directory_iterator(path_, ec)) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Every entry under dir with the size and a hash of its bytes ("<dir>" for directories).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_directory()) {
      out[e.path().string()] = "<dir>";
    } else {
      const std::string bytes = ReadBytes(e.path());
      out[e.path().string()] =
          std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
  }
  return out;
}

// Runs SQL on a raw SQLite connection; keep_log leaves the WAL un-checkpointed on close.
void RawSql(const fs::path& file, const std::string& sql, bool keep_log = false) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  if (keep_log) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(db);
}

// Runs body in a child forked now; returns the child's wait status. The child never
// returns into the test framework.
template <class Body>
int InChild(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Runs body in a child forked now and returns its wait status and the text it
// returned (sent back on a pipe).
template <class Body>
std::pair<int, std::string> TextFromChild(Body body) {
  int out[2];
  if (::pipe(out) != 0) return {-1, "pipe"};
  const int status = InChild([&] {
    ::close(out[0]);
    const std::string text = body();
    return ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 4;
  });
  ::close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  return {status, text};
}

// The unprivileged user a root test process turns into where permissions matter.
constexpr uid_t kNobody = 65534;
bool DropToNobody() { return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0); }

TEST(SqliteProgressStore, ValuesRoundTripExactlyAcrossReopen) {
  TempDir dir;
  const fs::path file = dir.path() / "missing" / "parents" / "progress.db";
  {
    auto store = SqliteProgressStore::Open(file);
    EXPECT_EQ(store->File(), file);
    EXPECT_EQ(store->ReadInt("Lock2"), 0);
    store->WriteInt("Lock2", INT32_MIN);
    store->WriteInt("lock2", INT32_MAX);  // keys are case-sensitive
    store->WriteInt("Coins", 5);
    store->WriteInt("Coins", -1);  // overwrite
    store->WriteInt("", 7);        // the empty key is a key like any other
    EXPECT_EQ(store->ReadInt("Lock2"), INT32_MIN);
    EXPECT_EQ(store->ReadInt("LOCK2"), 0);
  }
  auto store = SqliteProgressStore::Open(file);
  using Entries = std::vector<std::pair<std::string, std::int32_t>>;
  EXPECT_EQ(store->All(), (Entries{{"", 7}, {"Coins", -1}, {"Lock2", INT32_MIN}, {"lock2", INT32_MAX}}));
  EXPECT_EQ(store->ReadInt("Absent"), 0);
}

TEST(SqliteProgressStore, AnEmptyFileBecomesAStoreWithItsPermissions) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  WriteBytes(file, "");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  SqliteProgressStore::Open(file)->WriteInt("Reward", 1);
  EXPECT_EQ(SqliteProgressStore::Open(file)->ReadInt("Reward"), 1);
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Snapshot(dir.path()).size(), 1u);  // nothing left beside it
}

TEST(SqliteProgressStore, ThroughALinkTheStoreIsMadeWhereItPointsAndTheLinkStays) {
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "link to an empty file" : "link to no file");
    TempDir dir;
    const fs::path real = dir.path() / "data" / "real.db";
    fs::create_directories(real.parent_path());
    if (empty) WriteBytes(real, "");
    const fs::path link = dir.path() / "progress.db";
    fs::create_symlink("data/real.db", link);
    SqliteProgressStore::Open(link)->WriteInt("Coins", 8);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(SqliteProgressStore::Open(real)->ReadInt("Coins"), 8);
  }
}

// Several first starts at once: one creates the store, the others find it made (or
// held, and try again); no rename puts a new store over one already written.
TEST(SqliteProgressStore, FirstStartsAtOnceLoseNoWrite) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  constexpr int kStarts = 6;
  std::vector<pid_t> children;
  for (int i = 0; i < kStarts; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int code = 1;
      for (int attempt = 0; attempt < 5000 && code != 0; ++attempt) {
        try {
          SqliteProgressStore::Open(file)->WriteInt("Start" + std::to_string(i), i + 1);
          code = 0;
        } catch (const StoreError& e) {
          if (std::string(e.what()).find("locked") == std::string::npos) break;
          ::usleep(1000);
        }
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  auto store = SqliteProgressStore::Open(file);
  for (int i = 0; i < kStarts; ++i) EXPECT_EQ(store->ReadInt("Start" + std::to_string(i)), i + 1) << i;
}

// Kills a process at each step of creation, from no file and from an empty one: what
// is left is what was there or a complete store, and the next start makes it a store
// and leaves nothing else behind.
TEST(SqliteProgressStore, AKillAtAnyStepOfCreationLeavesWhatWasThereOrACompleteStore) {
  using Step = SqliteProgressStore::CreationStep;
  for (const bool fromEmpty : {false, true}) {
    for (int n = 0; n < SqliteProgressStore::kCreationSteps; ++n) {
      const Step step = static_cast<Step>(n);
      SCOPED_TRACE(std::string(fromEmpty ? "from an empty file" : "from no file") +
                   ", killed at: " + SqliteProgressStore::StepName(step));
      TempDir dir;
      const fs::path file = dir.path() / "progress.db";
      if (fromEmpty) WriteBytes(file, "");
      static Step killAt;
      killAt = step;
      const int status = InChild([&] {
        SqliteProgressStore::SetCreationHook([](Step s) {
          if (s == killAt) ::kill(::getpid(), SIGKILL);
        });
        SqliteProgressStore::Open(file);
        return 1;
      });
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
      // Until the rename the store's name is untouched; from it on the store is whole.
      const bool renamed = n > static_cast<int>(Step::kRenameIntoPlace);
      if (!renamed) {
        EXPECT_EQ(fs::exists(file), fromEmpty);
        if (fromEmpty) {
          EXPECT_EQ(fs::file_size(file), 0u);
        }
      }
      EXPECT_FALSE(fs::exists(file.string() + "-wal"));
      EXPECT_FALSE(fs::exists(file.string() + "-journal"));
      if (renamed) {
        EXPECT_EQ(ReadBytes(file).substr(0, 16), std::string("SQLite format 3\0", 16));
        EXPECT_FALSE(fs::exists(file.string() + "-new"));
      }
      {
        auto store = SqliteProgressStore::Open(file);
        EXPECT_TRUE(store->All().empty());
        store->WriteInt("Lock2", 3);
      }
      EXPECT_EQ(SqliteProgressStore::Open(file)->ReadInt("Lock2"), 3);
      EXPECT_EQ(Snapshot(dir.path()).size(), 1u) << "left beside the store";
    }
  }
}

// A store that can be told to fail its durable write.
class FlakyStore final : public ProgressStore {
 public:
  bool fail = false;

 protected:
  void Persist(std::string_view, std::int32_t) override {
    if (fail) throw StoreError("flaky.db", "disk full");
  }
};

TEST(ProgressStore, ObserverSeesEveryStoredWriteAndFailedWritesChangeNothing) {
  FlakyStore store;
  std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> seen;  // key, value, value read back
  store.SetWriteObserver([&](std::string_view key, std::int32_t value) {
    seen.emplace_back(std::string(key), value, store.ReadInt(key));
  });
  store.WriteInt("Coins", 3);
  store.WriteInt("Coins", 3);  // an unchanged value is still a write

  store.fail = true;
  EXPECT_THROW(store.WriteInt("Coins", 9), StoreError);
  EXPECT_THROW(store.WriteInt("Vehicle2", 1), StoreError);
  EXPECT_EQ(store.ReadInt("Coins"), 3);
  EXPECT_EQ(store.All().size(), 1u);  // no entry for the failed new key

  store.fail = false;
  store.SetWriteObserver({});
  store.WriteInt("Coins", 4);
  using Seen = decltype(seen);
  EXPECT_EQ(seen, (Seen{{"Coins", 3, 3}, {"Coins", 3, 3}}));
  EXPECT_EQ(store.ReadInt("Coins"), 4);
}

// A store holding a few values, closed (its log checkpointed into the file).
void MakeStore(const fs::path& file) {
  auto store = SqliteProgressStore::Open(file);
  store->WriteInt("Lock2", 12);
  store->WriteInt("Coins", 300);
  store->WriteInt("Vehicle2", 1);
}

// Adds 1 to the byte at offset (wrapping).
void BumpByte(const fs::path& file, std::size_t offset) {
  std::string bytes = ReadBytes(file);
  ASSERT_LT(offset, bytes.size());
  bytes[offset] = static_cast<char>(static_cast<unsigned char>(bytes[offset]) + 1);
  WriteBytes(file, bytes);
}

// The offset of the first cell of page 2 (the progress table's leaf page).
std::size_t FirstCellOfPage2(const fs::path& file) {
  const std::string bytes = ReadBytes(file);
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                    static_cast<unsigned char>(bytes[at + 1]));
  };
  const std::size_t pageSize = u16(16);
  return pageSize + u16(pageSize + 8);  // a leaf page's header is 8 bytes, then the cell pointers
}

// Leaves file with the rollback journal of a transaction that a kill cut short (a
// small page cache makes the transaction write into the file before it commits).
void KillMidTransaction(const fs::path& file, const std::string& setup) {
  RawSql(file, setup);
  const int status = InChild([&] {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA cache_size = 1; BEGIN;", nullptr, nullptr, nullptr);
    for (int i = 0; i < 200; ++i)
      sqlite3_exec(db, "INSERT INTO t VALUES (randomblob(1000))", nullptr, nullptr, nullptr);
    ::kill(::getpid(), SIGKILL);
    return 1;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_GT(fs::file_size(file.string() + "-journal"), 0u);
}

const std::string kMarks = "PRAGMA application_id = " + std::to_string(SqliteProgressStore::kApplicationId) +
                           "; PRAGMA user_version = " + std::to_string(SqliteProgressStore::kSchemaVersion) + ";";

struct RefusedCase {
  const char* name;
  std::function<void(const fs::path& file)> make;  // puts something at the store path
  const char* message;                             // part of the error message
  bool needs_permissions = false;                  // root opens it as an unprivileged owner
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFile : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFile, IsReportedAndLeftUntouched) {
  const RefusedCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  c.make(file);
  const auto before = Snapshot(dir.path());

  // Root ignores file permissions: those cases open as an unprivileged owner.
  const bool asNobody = c.needs_permissions && ::geteuid() == 0;
  if (asNobody) {
    ASSERT_EQ(::chown(dir.path().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  }
  const auto [status, message] = TextFromChild([&] {
    if (asNobody && !DropToNobody()) return std::string("cannot become nobody");
    try {
      SqliteProgressStore::Open(file);
      return std::string("opened");
    } catch (const StoreError& e) {
      return e.File() == file ? std::string(e.what()) : "another file: " + e.File().string();
    }
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_NE(message.find(file.string()), std::string::npos) << message;
  EXPECT_NE(message.find(c.message), std::string::npos) << message;
  EXPECT_EQ(Snapshot(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    SqliteProgressStore, RefusedFile,
    ::testing::Values(
        RefusedCase{"TextFile", [](const fs::path& f) { WriteBytes(f, "Lock2=12\nCoins=300\n"); }, "not a database"},
        RefusedCase{"OtherDatabase",
                    [](const fs::path& f) {
                      RawSql(f,
                             "CREATE TABLE scores(name TEXT, points INT);"
                             "INSERT INTO scores VALUES('a', 1);");
                    },
                    "another kind"},
        RefusedCase{"OtherDatabaseWithUncheckpointedLog",
                    [](const fs::path& f) {
                      RawSql(f, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                             /*keep_log=*/true);
                    },
                    "another kind"},
        RefusedCase{"NewerSchemaVersion",
                    [](const fs::path& f) {
                      SqliteProgressStore::Open(f)->WriteInt("Lock2", 12);
                      RawSql(f, "PRAGMA user_version = 2;");
                    },
                    "schema version 2"},
        RefusedCase{"MarkedWithoutTable",
                    [](const fs::path& f) {
                      RawSql(f, "CREATE TABLE other(x); PRAGMA application_id = " +
                                    std::to_string(SqliteProgressStore::kApplicationId) + "; PRAGMA user_version = 1;");
                    },
                    "no progress table"},
        RefusedCase{"Directory", [](const fs::path& f) { fs::create_directory(f); }, "is a directory"},
        RefusedCase{"OneByteFile", [](const fs::path& f) { WriteBytes(f, "\n"); }, "not a database file (1 byte"},
        RefusedCase{"LaterFileFormatWriteVersion",  // header offset 18: 2 (WAL) becomes 3
                    [](const fs::path& f) {
                      MakeStore(f);
                      BumpByte(f, 18);
                    },
                    "later database file format"},
        RefusedCase{"ReservedBytesInTheHeaderChanged",  // header offset 20
                    [](const fs::path& f) {
                      MakeStore(f);
                      BumpByte(f, 20);
                    },
                    "is damaged"},
        RefusedCase{"ContentAreaOfPage1Changed",  // header offset 105
                    [](const fs::path& f) {
                      MakeStore(f);
                      BumpByte(f, 105);
                    },
                    "is damaged"},
        RefusedCase{"CellOfPage2Changed",
                    [](const fs::path& f) {
                      MakeStore(f);
                      BumpByte(f, FirstCellOfPage2(f));
                    },
                    "is damaged"},
        RefusedCase{"RollbackJournalStoreWithATextValue",
                    [](const fs::path& f) {
                      RawSql(f,
                             "CREATE TABLE progress(key TEXT PRIMARY KEY, value);"
                             "INSERT INTO progress VALUES('Lock2', 3), ('Coins', 'lots');" +
                                 kMarks);
                    },
                    "not a text key with an integer value"},
        RefusedCase{"ValueBeyond32Bits",
                    [](const fs::path& f) {
                      RawSql(f,
                             "PRAGMA journal_mode=WAL; CREATE TABLE progress(key TEXT PRIMARY KEY, "
                             "value INTEGER); INSERT INTO progress VALUES('Coins', 4294967296);" +
                                 kMarks);
                    },
                    "outside the 32-bit range under key \"Coins\""},
        RefusedCase{"EmptyFileWithTheLogOfAnotherDatabase",
                    [](const fs::path& f) {
                      const fs::path other = f.parent_path() / "other.db";
                      RawSql(other, "PRAGMA journal_mode=WAL; CREATE TABLE t(x); INSERT INTO t VALUES(1);",
                             /*keep_log=*/true);
                      fs::copy_file(other.string() + "-wal", f.string() + "-wal");
                      WriteBytes(f, "");
                    },
                    "is empty, but its log"},
        RefusedCase{"OtherDatabaseWithAnUnfinishedTransaction",
                    [](const fs::path& f) { KillMidTransaction(f, "CREATE TABLE t(x);"); },
                    "holds an unfinished transaction"},
        RefusedCase{"MissingFileWithALog",
                    [](const fs::path& f) {
                      MakeStore(f);
                      RawSql(f, "INSERT INTO progress VALUES('Reward', 1);", /*keep_log=*/true);
                      fs::remove(f);
                    },
                    "is missing, but its log"},
        RefusedCase{"ReadOnlyFile",
                    [](const fs::path& f) {
                      SqliteProgressStore::Open(f)->WriteInt("Lock2", 12);
                      fs::permissions(f, fs::perms::owner_read);
                    },
                    "read-only", /*needs_permissions=*/true},
        RefusedCase{"UnreadableFile",
                    [](const fs::path& f) {
                      SqliteProgressStore::Open(f)->WriteInt("Lock2", 12);
                      fs::permissions(f, fs::perms::none);
                    },
                    "cannot be opened", /*needs_permissions=*/true}),
    [](const auto& info) { return std::string(info.param.name); });

// Both children are forked before the test opens any store, so they share no SQLite
// state with it: what they see is the file and its locks only.
TEST(SqliteProgressStore, CommittedWriteSurvivesKill) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  const int status = InChild([&] {
    auto store = SqliteProgressStore::Open(file);
    store->WriteInt("Lock2", 21);
    store->WriteInt("Lock2", INT32_MIN);
    ::kill(::getpid(), SIGKILL);  // no destructor, no checkpoint
    return 1;
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(SqliteProgressStore::Open(file)->ReadInt("Lock2"), INT32_MIN);
}

// A store of ours in the rollback journal (made by hand, say) whose transaction a kill
// cut short is recovered, as SQLite recovers any database, and then opens.
TEST(SqliteProgressStore, AStoreWithAnUnfinishedTransactionIsRolledBackAndOpens) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  KillMidTransaction(file,
                     "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER); CREATE TABLE t(x);"
                     "INSERT INTO progress VALUES('Lock2', 9);" +
                         kMarks);
  EXPECT_EQ(SqliteProgressStore::Open(file)->ReadInt("Lock2"), 9);
  EXPECT_FALSE(fs::exists(file.string() + "-journal"));
}

// The directory is made read-only, or (as root, who writes anywhere) the child turns
// into nobody, for whom root's directory is read-only.
TEST(SqliteProgressStore, ANewStoreInAReadOnlyDirectoryIsRefusedAsPermissionDenied) {
  for (const char* name : {"progress.db", "missing/progress.db"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path file = dir.path() / name;
    if (::geteuid() != 0) fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const auto [status, message] = TextFromChild([&] {
      if (!DropToNobody()) return std::string("cannot become nobody");
      try {
        SqliteProgressStore::Open(file);
        return std::string("opened");
      } catch (const StoreError& e) {
        return std::string(e.what());
      }
    });
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

// The file-size limit stops a write like a full disk: the write fails with a message
// (SIGXFSZ ignored, as the program does), and every write before it is kept.
TEST(SqliteProgressStore, AWriteBeyondTheFileSizeLimitFailsAndKeepsTheWritesBeforeIt) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  SqliteProgressStore::Open(file);
  const auto [status, message] = TextFromChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    auto store = SqliteProgressStore::Open(file);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("cannot set the limit");
    std::int32_t written = 0;
    try {
      for (; written < 1000; ++written) store->WriteInt("K" + std::to_string(written), written);
      return std::string("no limit met");
    } catch (const StoreError& e) {
      return std::to_string(written) + " " + e.what();
    }
  });
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ASSERT_NE(message.find("cannot be written: the file-size limit is reached"), std::string::npos) << message;
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  const int written = std::stoi(message);
  ASSERT_GT(written, 0);
  auto store = SqliteProgressStore::Open(file);
  ASSERT_EQ(store->All().size(), static_cast<std::size_t>(written));
  for (int i = 0; i < written; ++i) EXPECT_EQ(store->ReadInt("K" + std::to_string(i)), i);
}

TEST(SqliteProgressStore, StoreOpenElsewhereIsRefusedAsLocked) {
  TempDir dir;
  const fs::path file = dir.path() / "progress.db";
  SqliteProgressStore::Open(file)->WriteInt("Coins", 40);
  const auto before = ReadBytes(file);

  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {  // waits until the parent holds the store (or gave up), then tries it
    ::close(go[1]);
    char byte = 0;
    int code = 3;
    if (::read(go[0], &byte, 1) == 1) {
      try {
        SqliteProgressStore::Open(file);
        code = 2;
      } catch (const StoreError& e) {
        code = std::string(e.what()).find("locked") != std::string::npos ? 0 : 1;
      } catch (...) {
      }
    }
    ::_exit(code);
  }
  ::close(go[0]);
  std::unique_ptr<SqliteProgressStore> held;
  try {
    held = SqliteProgressStore::Open(file);
    EXPECT_THROW(SqliteProgressStore::Open(file), StoreError);  // a second connection here too
    EXPECT_EQ(::write(go[1], "x", 1), 1);
  } catch (const StoreError& e) {
    ADD_FAILURE() << e.what();
  }
  ::close(go[1]);  // releases the child in every case
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "child exit " << WEXITSTATUS(status) << " (1: other error, 2: opened while held)";
  EXPECT_EQ(held->ReadInt("Coins"), 40);
  held.reset();
  EXPECT_TRUE(ReadBytes(file) == before);
  EXPECT_EQ(SqliteProgressStore::Open(file)->ReadInt("Coins"), 40);  // free again once closed
}

// Sets or unsets environment variables for one scope, restoring them afterwards.
class EnvOverride {
 public:
  void Set(const char* name, const char* value) {
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvOverride() {
    for (const auto& [name, value] : saved_) {
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(DefaultStorePath, FollowsTheEnvironment) {
  struct Case {
    const char* store;
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: no location
  };
  const Case cases[] = {
      {"/s/p.db", "/x", "/h", "/s/p.db"},
      {"rel/p.db", "/x", "/h", "rel/p.db"},
      {nullptr, "/x", "/h", "/x/cellbreak/progress.db"},
      {"", "/x", "/h", "/x/cellbreak/progress.db"},
      {nullptr, "", "/h", "/h/.local/share/cellbreak/progress.db"},
      {nullptr, "relative", "/h", "/h/.local/share/cellbreak/progress.db"},
      {nullptr, nullptr, "/h", "/h/.local/share/cellbreak/progress.db"},
      {nullptr, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("CELLBREAK_STORE=") + (c.store ? c.store : "<unset>") +
                 " XDG_DATA_HOME=" + (c.xdg ? c.xdg : "<unset>") + " HOME=" + (c.home ? c.home : "<unset>"));
    EnvOverride env;
    env.Set("CELLBREAK_STORE", c.store);
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    if (c.expected) {
      EXPECT_EQ(DefaultStorePath(), fs::path(c.expected));
    } else {
      EXPECT_THROW(DefaultStorePath(), StoreError);
    }
  }
}

}  // namespace
}  // namespace cb
