#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "jet/PageSource.h"

namespace jet {

// A database file seen as numbered 4096-byte pages. Page n lives at byte n * 4096.
// Reads are checked against the file's length; writes reach the operating system at once
// and Sync() makes them durable, so a writer can order its updates and know that each
// step is on disk before the next begins. A PageFile can also stand on bytes in memory
// (read-only), which lets the reader be fed from a buffer.
class PageFile final : public PageSource {
 public:
  enum class Access { ReadOnly, ReadWrite };

  // Throws jet::Error: FileMissing when the path does not exist, Io when it cannot be
  // opened or is not a regular file.
  static PageFile Open(const std::filesystem::path& path, Access access);
  // A new empty file; throws jet::Error (FileExists) when the path is taken, so an
  // existing database is never overwritten by accident.
  static PageFile Create(const std::filesystem::path& path);
  static PageFile FromBytes(std::vector<std::uint8_t> bytes);

  PageFile(PageFile&& other) noexcept;
  PageFile& operator=(PageFile&& other) noexcept;
  PageFile(const PageFile&) = delete;
  PageFile& operator=(const PageFile&) = delete;
  ~PageFile() override;

  // Whole pages in the file; a trailing partial page is not counted. A file open
  // read-only is asked again each time, so a reader sees pages another process's writer
  // has appended since the file was opened.
  std::uint32_t PageCount() const override;
  bool IsWritable() const { return m_writable; }
  const std::filesystem::path& Path() const { return m_path; }

  // Throws jet::Error ("damaged page N: ...") when page n is not in the file.
  std::vector<std::uint8_t> ReadPage(std::uint32_t n) const;
  // Same into a caller's 4096-byte buffer, for scans that reuse one buffer.
  void ReadPage(std::uint32_t n, std::span<std::uint8_t> out) const override;

  // page must be 4096 bytes; n may be at most PageCount() (n == PageCount() appends).
  void WritePage(std::uint32_t n, std::span<const std::uint8_t> page);
  // Writes a new last page and returns its number.
  std::uint32_t AppendPage(std::span<const std::uint8_t> page);
  // Flushes written pages to the storage device (fdatasync).
  void Sync();

 private:
  PageFile() = default;
  void Close() noexcept;
  void RequireWritable() const;
  void RefreshPageCount() const;

  int m_fd = -1;
  bool m_writable = false;
  mutable std::uint32_t m_pageCount = 0;
  std::vector<std::uint8_t> m_memory;  // backing store when not on a file
  std::filesystem::path m_path;
};

}  // namespace jet
