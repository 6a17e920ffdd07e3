#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "jet/PageStore.h"
#include "jet/dao/TableAccess.h"
#include "system/Clock.h"

namespace jet {

// The DAO layer's storage on real Jet 4.0 files: the reader scans, the writer creates
// databases and tables, appends rows and rewrites them.
//
// A database opened read-write reads through the file like a read-only one until its
// first change; only then is the file opened for writing, which takes the writers' lock.
// So opening a record to read it never blocks, or is blocked by, the program writing it.
// Each change is written before the call returns, as far towards the disk as `policy`
// says (Durable: synced; OsCache: in the kernel, safe from a crash of the process).
//
// Only the General sort order (LANGID=0x0409) with code page 1252 can be created; it is
// the one the engine writes. `exclusive` is accepted and not enforced beyond the lock
// that every writer takes.
class EngineStorage final : public StorageEngine {
 public:
  explicit EngineStorage(const sys::Clock& clock, SyncPolicy policy = SyncPolicy::Durable);

  std::unique_ptr<DatabaseAccess> Create(const std::filesystem::path& path,
                                         std::string_view locale) override;
  std::unique_ptr<DatabaseAccess> Open(const std::filesystem::path& path, bool exclusive,
                                       bool readOnly) override;

 private:
  const sys::Clock& m_clock;
  SyncPolicy m_policy;
};

}  // namespace jet
