#pragma once
// The local key-value store: named records of typed values, kept in one
// SQLite database in the application's private folder. Every record is read
// when the store opens; flush(name) writes one record in one transaction
// (WAL journal, synchronous FULL), so a kill at any moment leaves the record
// either as it was or as written, and a power cut after flush returned keeps
// it. A record whose bytes are those on disk already is not written again.
// The journal stays beside the database ("-wal", "-shm") between runs. A
// database that SQLite finds damaged is logged, moved aside as
// "<file>.corrupt-<time>" and replaced by an empty one; the game goes on.
// Nothing here throws.
//
//   auto& store = rt::LocalStore::shared();
//   rt::Record r = store.get("localization");
//   r["loc"] = "EN";
//   store.set("localization", r);
//   store.flush("localization");
#include <map>
#include <string>
#include <vector>

#include "runtime/files/Files.h"
#include "runtime/storage/StoredValue.h"

struct sqlite3;

namespace rt {

class LocalStore {
 public:
  static constexpr const char* kFileName = "localstore.sqlite";

  LocalStore() = default;
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  // The store in the private folder, opened on first use.
  static LocalStore& shared();
  // Closes the shared store so that the next shared() opens it again (after
  // the data folder changed, in tests).
  static void resetShared();

  // Opens (or creates) the database in folder and reads every record. False
  // when no database could be used; the store then lives in memory only.
  bool open(const std::string& folder);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  const std::string& path() const { return path_; }

  // The record (empty when there is none).
  Record get(const std::string& name) const;
  bool has(const std::string& name) const { return records_.count(name) > 0; }
  std::vector<std::string> names() const;

  // Changes the record in memory; flush writes it.
  void set(const std::string& name, Record record);
  void setValue(const std::string& name, const std::string& key, StoredValue value);
  // Drops the record from memory and from disk.
  bool remove(const std::string& name);

  // Writes the record to disk at once; false (logged) when that failed.
  // True at once when the disk holds these bytes already. A cache write is
  // as whole but not waited for: a power cut may take it back, with any other
  // cache write since the last stored one (which waits for them all).
  bool flush(const std::string& name, files::Durability durability = files::Durability::Stored);

 private:
  // Foreign: a readable database whose records table is not the one we write.
  enum class OpenResult { Ok, Corrupt, Foreign, Failed };
  OpenResult tryOpen(std::string& error);
  void moveAside();
  bool exec(const char* sql, std::string& error);

  sqlite3* db_ = nullptr;
  std::string path_;
  std::map<std::string, Record> records_;
  // The bytes of each record as the database holds them.
  std::map<std::string, StoredBytes> onDisk_;
};

}  // namespace rt
