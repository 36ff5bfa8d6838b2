#include "runtime/storage/LocalStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "runtime/core/Log.h"
#include "runtime/files/Files.h"
#include "runtime/storage/ValueCodec.h"

namespace rt {
namespace {

std::unique_ptr<LocalStore>& sharedSlot() {
  static std::unique_ptr<LocalStore> s;
  return s;
}

bool isCorruption(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string timestamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// SQLite's integrity report runs over many lines; the log wants one.
std::string oneLine(std::string text) {
  for (auto& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  if (text.size() > 200) text = text.substr(0, 200) + "...";
  return text;
}

// Closes a statement on every path.
struct Statement {
  sqlite3_stmt* s = nullptr;
  ~Statement() { sqlite3_finalize(s); }
};

}  // namespace

LocalStore::~LocalStore() { close(); }

LocalStore& LocalStore::shared() {
  auto& slot = sharedSlot();
  if (!slot) {
    slot = std::make_unique<LocalStore>();
    slot->open(files::privateFolder());
  }
  return *slot;
}

void LocalStore::resetShared() { sharedSlot().reset(); }

void LocalStore::close() {
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool LocalStore::exec(const char* sql, std::string& error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

LocalStore::OpenResult LocalStore::tryOpen(std::string& error) {
  records_.clear();
  onDisk_.clear();
  // A new database holds nothing that could be lost: it is laid out without
  // waiting for the disk and put on it in one step before any record goes in.
  struct stat st {};
  const bool fresh = ::stat(path_.c_str(), &st) != 0 || st.st_size == 0;
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    return isCorruption(rc) ? OpenResult::Corrupt : OpenResult::Failed;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  // Closing leaves the journal to the next opening instead of copying it
  // into the database and waiting for the disk twice: every commit in it is
  // on the disk already, and SQLite folds it in by itself once it grows.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  auto failed = [&]() {
    int code = sqlite3_errcode(db_);
    close();
    return isCorruption(code) ? OpenResult::Corrupt : OpenResult::Failed;
  };
  if (!exec(fresh ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=FULL", error) ||
      !exec("PRAGMA journal_mode=WAL", error))
    return failed();

  {
    // A damaged page shows up here rather than in the middle of a game.
    Statement check;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check.s, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return failed();
    }
    rc = sqlite3_step(check.s);
    if (rc != SQLITE_ROW) {
      error = sqlite3_errmsg(db_);
      return failed();
    }
    auto* answer = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
    if (!answer || std::string(answer) != "ok") {
      error = answer ? answer : "integrity check failed";
      close();
      return OpenResult::Corrupt;
    }
  }
  if (!exec("CREATE TABLE IF NOT EXISTS records (name TEXT PRIMARY KEY, data BLOB NOT NULL)", error))
    return failed();
  {
    // A table of the same name from another program (or an older layout)
    // would fail every read and write; it is set aside like a damaged file.
    Statement columns;
    if (sqlite3_prepare_v2(db_, "PRAGMA table_info(records)", -1, &columns.s, nullptr) != SQLITE_OK) {
      error = sqlite3_errmsg(db_);
      return failed();
    }
    std::string found;
    while ((rc = sqlite3_step(columns.s)) == SQLITE_ROW) {
      auto text = [&](int col) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(columns.s, col));
        return std::string(t ? t : "");
      };
      found += (found.empty() ? "" : ", ") + text(1) + " " + text(2) + (sqlite3_column_int(columns.s, 5) ? " key" : "");
    }
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(db_);
      return failed();
    }
    if (found != "name TEXT key, data BLOB") {
      error = "its records table has the columns " + found;
      close();
      return OpenResult::Foreign;
    }
  }
  // The checkpoint writes the new file's pages and waits for the disk: a
  // record committed later never rests on a file that is not there.
  if (fresh && (!exec("PRAGMA synchronous=FULL", error) || !exec("PRAGMA wal_checkpoint", error))) return failed();

  Statement all;
  if (sqlite3_prepare_v2(db_, "SELECT name, data FROM records", -1, &all.s, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return failed();
  }
  while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
    auto* name = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0));
    auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(all.s, 1));
    int size = sqlite3_column_bytes(all.s, 1);
    std::string key = name ? name : "";
    onDisk_[key] = StoredBytes(data, data + size);
    auto record = storage::decodeRecord(data, static_cast<size_t>(size));
    if (!record) {
      // Kept on disk until the game writes the record again.
      log("[Storage] record \"" + key + "\" is unreadable; it reads as empty");
      continue;
    }
    records_[key] = std::move(*record);
  }
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return failed();
  }
  return OpenResult::Ok;
}

void LocalStore::moveAside() {
  std::string target = path_ + ".corrupt-" + timestamp();
  for (int n = 1; files::fileExists(target); ++n)
    target = path_ + ".corrupt-" + timestamp() + "-" + std::to_string(n);
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    log("[Storage] cannot move " + path_ + " aside; removing it");
    std::remove(path_.c_str());
  }
  // The journal files belong to the damaged database.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string side = path_ + suffix;
    if (files::fileExists(side)) std::rename(side.c_str(), (target + suffix).c_str());
  }
  log("[Storage] database moved to " + target + "; starting with an empty store");
}

bool LocalStore::open(const std::string& folder) {
  close();
  records_.clear();
  path_ = files::join(folder, kFileName);
  if (!files::ensureFolder(folder)) {
    log("[Storage] no folder " + folder + "; records are kept in memory only");
    return false;
  }
  std::string error;
  OpenResult r = tryOpen(error);
  if (r == OpenResult::Corrupt || r == OpenResult::Foreign) {
    log("[Storage] database " + path_ + (r == OpenResult::Corrupt ? " is damaged (" : " is not the game's (") +
        oneLine(error) + ")");
    moveAside();
    r = tryOpen(error);
  }
  if (r != OpenResult::Ok) {
    log("[Storage] cannot open " + path_ + " (" + oneLine(error) + "); records are kept in memory only");
    return false;
  }
  return true;
}

Record LocalStore::get(const std::string& name) const {
  auto it = records_.find(name);
  return it == records_.end() ? Record{} : it->second;
}

std::vector<std::string> LocalStore::names() const {
  std::vector<std::string> out;
  for (const auto& [name, rec] : records_) out.push_back(name);
  return out;
}

void LocalStore::set(const std::string& name, Record record) { records_[name] = std::move(record); }

void LocalStore::setValue(const std::string& name, const std::string& key, StoredValue value) {
  records_[name][key] = std::move(value);
}

bool LocalStore::remove(const std::string& name) {
  records_.erase(name);
  if (!db_) return false;
  Statement del;
  if (sqlite3_prepare_v2(db_, "DELETE FROM records WHERE name = ?", -1, &del.s, nullptr) != SQLITE_OK ||
      sqlite3_bind_text(del.s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) != SQLITE_OK ||
      sqlite3_step(del.s) != SQLITE_DONE) {
    log("[Storage] cannot remove record \"" + name + "\": " + sqlite3_errmsg(db_));
    return false;
  }
  onDisk_.erase(name);
  return true;
}

bool LocalStore::flush(const std::string& name, files::Durability durability) {
  if (!db_) {
    log("[Storage] record \"" + name + "\" not written: no database");
    return false;
  }
  StoredBytes blob = storage::encodeRecord(get(name));
  if (auto it = onDisk_.find(name); it != onDisk_.end() && it->second == blob) return true;
  std::string error;
  // The WAL journal keeps a commit it does not wait for whole: a power cut
  // takes it back whole, and the next commit waited for puts it on the disk.
  const bool cache = durability == files::Durability::Cache;
  if (cache && !exec("PRAGMA synchronous=NORMAL", error)) {
    log("[Storage] record \"" + name + "\" not written: " + error);
    return false;
  }
  bool ok = exec("BEGIN IMMEDIATE", error);
  if (ok) {
    Statement put;
    ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO records (name, data) VALUES (?, ?)", -1, &put.s,
                            nullptr) == SQLITE_OK &&
         sqlite3_bind_text(put.s, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_blob(put.s, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC) == SQLITE_OK &&
         sqlite3_step(put.s) == SQLITE_DONE;
    if (!ok) error = sqlite3_errmsg(db_);
    if (ok && !exec("COMMIT", error)) ok = false;
    if (!ok) {
      std::string ignored;
      exec("ROLLBACK", ignored);
      // A failed commit may still have reached the disk: the next flush writes.
      onDisk_.erase(name);
    }
  }
  if (cache) {
    std::string again;
    if (!exec("PRAGMA synchronous=FULL", again)) log("[Storage] cannot wait for the disk again: " + again);
  }
  if (!ok) {
    log("[Storage] record \"" + name + "\" not written: " + error);
    return false;
  }
  onDisk_[name] = std::move(blob);
  return true;
}

}  // namespace rt
