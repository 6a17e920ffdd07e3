#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace jet {

// How hard each committed change is pushed towards the disk.
//  - Durable: fdatasync before a change's commit write (so the disk cannot reorder the
//    commit ahead of the bytes it makes visible) and again after it (so the change
//    survives a power cut once the call returns).
//  - OsCache: no syncs. Every write still reaches the kernel before the call returns, so
//    a crash or kill of the process loses nothing; a power cut may lose the last changes.
enum class SyncPolicy { Durable, OsCache };

// The pages of a database as the writer sees them: reads and writes of byte ranges
// inside one page, pages appended at the end, and a barrier that orders the writes before
// it ahead of the writes after it. Every Write stays inside one 4096-byte page, and such a
// write is never split by the death of the process: the kernel copies it into its page
// cache in one piece before the call returns.
class PageStore {
 public:
  virtual ~PageStore() = default;

  virtual std::uint32_t PageCount() const = 0;
  // Throws jet::Error (Damaged) when the range is not inside an existing page.
  virtual void Read(std::uint32_t page, std::size_t offset, std::span<std::uint8_t> out) const = 0;
  // page may be PageCount() only for a whole-page write, which appends the page.
  virtual void Write(std::uint32_t page, std::size_t offset,
                     std::span<const std::uint8_t> bytes) = 0;
  virtual void Barrier() = 0;

  std::vector<std::uint8_t> ReadPage(std::uint32_t page) const;
};

// A database being built in memory before it is written out as a whole.
class MemoryPageStore final : public PageStore {
 public:
  std::uint32_t PageCount() const override;
  void Read(std::uint32_t page, std::size_t offset, std::span<std::uint8_t> out) const override;
  void Write(std::uint32_t page, std::size_t offset, std::span<const std::uint8_t> bytes) override;
  void Barrier() override {}

  const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// A database file open for writing. Holds an exclusive advisory lock for its lifetime so
// that two writers never interleave their changes to one file; readers are not blocked.
class FilePageStore final : public PageStore {
 public:
  // Throws jet::Error: FileMissing, Io (cannot open, or locked by another writer).
  FilePageStore(const std::filesystem::path& path, SyncPolicy policy);
  ~FilePageStore() override;
  FilePageStore(const FilePageStore&) = delete;
  FilePageStore& operator=(const FilePageStore&) = delete;

  std::uint32_t PageCount() const override { return m_pageCount; }
  void Read(std::uint32_t page, std::size_t offset, std::span<std::uint8_t> out) const override;
  void Write(std::uint32_t page, std::size_t offset, std::span<const std::uint8_t> bytes) override;
  void Barrier() override;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  int m_fd = -1;
  SyncPolicy m_policy;
  std::uint32_t m_pageCount = 0;
  std::filesystem::path m_path;
};

// Writes bytes to a new file at path, durably, and only then gives it the name: a crash
// leaves either no file or the complete one. Throws jet::Error (FileExists) when path is
// taken, Io when the directory refuses the file.
void WriteNewFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

}  // namespace jet
