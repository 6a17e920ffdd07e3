/*
 * Moves byte ranges in and out of 4096-byte pages, held either in a vector or in a locked file,
 * and creates whole new files in one step. Both stores put a request through the same range checks
 * before touching storage, and both grow by one page when a full page is written at index
 * PageCount(). The file store keeps its own page count, read once under the lock and raised by its
 * appends. WriteNewFileAtomically uses no store: it fills a temporary file and links it to the
 * final name.
 */
#include "jet/PageStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

namespace {

[[noreturn]] void ThrowIo(const std::string& what, const std::filesystem::path& path) {
  throw Error(Error::Kind::Io, what + " " + path.string() + ": " + std::strerror(errno));
}

void CheckRange(std::uint32_t page, std::size_t offset, std::size_t length,
                std::uint32_t pageCount) {
  // Testing offset first keeps kPageSize - offset from wrapping below zero. At offset 4000 there
  // are 96 bytes left, so a length of 97 is refused.
  if (page >= pageCount || offset > kPageSize || length > kPageSize - offset) {
    ThrowDamaged(page, std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                           " are outside the file's " + std::to_string(pageCount) + " pages");
  }
}

void CheckWrite(std::uint32_t page, std::size_t offset, std::size_t length,
                std::uint32_t pageCount) {
  // The index just past the end is accepted only for a full page from offset 0: a store of 3 pages
  // takes 4096 bytes at page 3, but not 100 bytes there and nothing at page 4, which would leave a
  // gap.
  const bool appends = page == pageCount && offset == 0 && length == kPageSize;
  if (!appends && (page >= pageCount || offset > kPageSize || length > kPageSize - offset)) {
    throw Error(Error::Kind::Usage, "write of " + std::to_string(length) + " bytes at page " +
                                        std::to_string(page) + " offset " +
                                        std::to_string(offset) + " is not inside one page");
  }
}

void WriteAll(int fd, const std::uint8_t* data, std::size_t length, off_t at,
              const std::filesystem::path& path) {
  while (length > 0) {
    const ssize_t done = ::pwrite(fd, data, length, at);
    if (done < 0) {
      if (errno == EINTR) continue;
      ThrowIo("cannot write", path);
    }
    // pwrite may take fewer bytes than asked, so all three advance together by what was written.
    data += done;
    length -= static_cast<std::size_t>(done);
    at += done;
  }
}

}  // namespace

std::vector<std::uint8_t> PageStore::ReadPage(std::uint32_t page) const {
  std::vector<std::uint8_t> bytes(kPageSize);
  Read(page, 0, bytes);
  return bytes;
}

std::uint32_t MemoryPageStore::PageCount() const {
  return static_cast<std::uint32_t>(m_bytes.size() / kPageSize);
}

void MemoryPageStore::Read(std::uint32_t page, std::size_t offset,
                           std::span<std::uint8_t> out) const {
  CheckRange(page, offset, out.size(), PageCount());
  std::memcpy(out.data(), m_bytes.data() + page * kPageSize + offset, out.size());
}

void MemoryPageStore::Write(std::uint32_t page, std::size_t offset,
                            std::span<const std::uint8_t> bytes) {
  CheckWrite(page, offset, bytes.size(), PageCount());
  // PageCount() follows from the vector's size, so this resize is what adds the page; without it
  // the copy would run past the end.
  if (page == PageCount()) m_bytes.resize(m_bytes.size() + kPageSize);
  std::memcpy(m_bytes.data() + page * kPageSize + offset, bytes.data(), bytes.size());
}

FilePageStore::FilePageStore(const std::filesystem::path& path, SyncPolicy policy)
    : m_policy(policy), m_path(path) {
  m_fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (m_fd < 0) {
    if (errno == ENOENT) throw Error(Error::Kind::FileMissing, "file missing: " + path.string());
    ThrowIo("cannot open", path);
  }
  // LOCK_NB makes a second writer fail at once instead of waiting. Locking before fstat means the
  // size is read when no other locking writer can be appending.
  if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
    // The destructor does not run when a constructor throws, so the descriptor is closed here.
    // close may change errno, which the error text needs, hence the saved copy.
    const int lockError = errno;
    ::close(m_fd);
    errno = lockError;
    if (lockError == EWOULDBLOCK) {
      throw Error(Error::Kind::Io, "database is in use by another writer: " + path.string());
    }
    ThrowIo("cannot lock", path);
  }
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) {
    const int statError = errno;
    ::close(m_fd);
    errno = statError;
    ThrowIo("cannot examine", path);
  }
  // A trailing partial page is the remains of an append that never completed; it is not
  // part of the database and the next append overwrites it.
  m_pageCount = static_cast<std::uint32_t>(static_cast<std::uint64_t>(info.st_size) / kPageSize);
}

FilePageStore::~FilePageStore() {
  if (m_fd >= 0) ::close(m_fd);  // also releases the lock
}

void FilePageStore::Read(std::uint32_t page, std::size_t offset,
                         std::span<std::uint8_t> out) const {
  CheckRange(page, offset, out.size(), m_pageCount);
  std::size_t done = 0;
  const off_t at = static_cast<off_t>(page) * static_cast<off_t>(kPageSize) +
                   static_cast<off_t>(offset);
  while (done < out.size()) {
    const ssize_t got = ::pread(m_fd, out.data() + done, out.size() - done,
                                at + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowIo("cannot read", m_path);
    }
    // The range was checked against m_pageCount, so end of file here means the file has become
    // shorter since it was opened.
    if (got == 0) ThrowDamaged(page, "file ends inside the page");
    done += static_cast<std::size_t>(got);
  }
}

void FilePageStore::Write(std::uint32_t page, std::size_t offset,
                          std::span<const std::uint8_t> bytes) {
  CheckWrite(page, offset, bytes.size(), m_pageCount);
  WriteAll(m_fd, bytes.data(), bytes.size(),
           static_cast<off_t>(page) * static_cast<off_t>(kPageSize) + static_cast<off_t>(offset),
           m_path);
  // Counted only once the whole page is written: a failed append leaves the count alone and the
  // next one starts at the same place.
  if (page == m_pageCount) ++m_pageCount;
}

void FilePageStore::Barrier() {
  if (m_policy == SyncPolicy::Durable && ::fdatasync(m_fd) != 0) ThrowIo("cannot sync", m_path);
}

void WriteNewFileAtomically(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
  const std::filesystem::path directory =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The temporary file shares the target's directory because link() cannot cross file systems.
  // mkstemp replaces the X's in place, so pattern holds the real name afterwards.
  std::string pattern = (directory / ".jet-new-XXXXXX").string();
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) ThrowIo("cannot create a file in", directory);
  const std::filesystem::path temporary = pattern;
  try {
    // mkstemp makes the file private; a database gets the mode any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // A umask of 022 gives mode 0644.
    if (::fchmod(fd, 0666 & ~mask) != 0) ThrowIo("cannot set the mode of", temporary);
    WriteAll(fd, bytes.data(), bytes.size(), 0, temporary);
    // Synced before the link, so the final name never refers to bytes that have not been flushed.
    if (::fsync(fd) != 0) ThrowIo("cannot sync", temporary);
    // link() refuses an existing name, so a database already at path is never replaced
    // (rename() would replace it silently).
    if (::link(temporary.c_str(), path.c_str()) != 0) {
      if (errno == EEXIST) {
        throw Error(Error::Kind::FileExists, "a file already exists at " + path.string());
      }
      ThrowIo("cannot create", path);
    }
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  ::close(fd);
  ::unlink(temporary.c_str());
  const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);  // makes the new name durable; a failure here loses nothing written
    ::close(dirFd);
  }
}

}  // namespace jet
