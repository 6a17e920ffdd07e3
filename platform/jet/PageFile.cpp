/*
 * Reads and writes a file as numbered pages of kPageSize bytes, or serves pages from a buffer in
 * memory when m_fd is negative. Open, Create and FromBytes make the object. m_pageCount bounds
 * page access: for a read-only file it is refreshed from the file size, while a writable one
 * counts its own appends. The object owns its descriptor, hands it over on a move and closes it
 * when destroyed.
 */
#include "jet/PageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

#include "jet/Error.h"
#include "jet/Format.h"

namespace jet {

namespace {

[[noreturn]] void ThrowIo(const std::string& what, const std::filesystem::path& path, int err) {
  throw Error(Error::Kind::Io, what + " " + path.string() + ": " + std::strerror(err));
}

// The division drops an incomplete last page: 10000 bytes are 2 pages of 4096. Page numbers have
// 32 bits, hence the limit.
std::uint32_t WholePages(std::uint64_t bytes) {
  const std::uint64_t pages = bytes / kPageSize;
  if (pages > std::numeric_limits<std::uint32_t>::max()) {
    throw Error(Error::Kind::NotJet4, "not a Jet 4.0 file: too large");
  }
  return static_cast<std::uint32_t>(pages);
}

}  // namespace

PageFile PageFile::Open(const std::filesystem::path& path, Access access) {
  const bool writable = access == Access::ReadWrite;
  const int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, since building the message can change errno.
    const int err = errno;
    if (err == ENOENT) throw Error(Error::Kind::FileMissing, "file missing: " + path.string());
    ThrowIo("cannot open", path, err);
  }
  PageFile file;
  // Handed to file first, so that its destructor closes the descriptor if a check below throws.
  file.m_fd = fd;
  file.m_writable = writable;
  file.m_path = path;
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowIo("cannot examine", path, errno);
  if (!S_ISREG(info.st_mode)) {
    throw Error(Error::Kind::Io, "not a regular file: " + path.string());
  }
  file.m_pageCount = WholePages(static_cast<std::uint64_t>(info.st_size));
  return file;
}

PageFile PageFile::Create(const std::filesystem::path& path) {
  // O_EXCL makes the existence test and the creation one step, so a file that is already there is
  // neither opened nor changed.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int err = errno;
    if (err == EEXIST) throw Error(Error::Kind::FileExists, "file already exists: " + path.string());
    ThrowIo("cannot create", path, err);
  }
  PageFile file;
  file.m_fd = fd;
  file.m_writable = true;
  file.m_path = path;
  return file;
}

PageFile PageFile::FromBytes(std::vector<std::uint8_t> bytes) {
  PageFile file;
  file.m_pageCount = WholePages(bytes.size());
  file.m_memory = std::move(bytes);
  return file;
}

// The source gives up its descriptor, or both destructors would close it. It keeps its page count
// but not its data, so afterwards it should only be destroyed or assigned to.
PageFile::PageFile(PageFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_writable(other.m_writable),
      m_pageCount(other.m_pageCount),
      m_memory(std::move(other.m_memory)),
      m_path(std::move(other.m_path)) {}

PageFile& PageFile::operator=(PageFile&& other) noexcept {
  // On self-assignment Close would close the very descriptor that is to be kept.
  if (this != &other) {
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_writable = other.m_writable;
    m_pageCount = other.m_pageCount;
    m_memory = std::move(other.m_memory);
    m_path = std::move(other.m_path);
  }
  return *this;
}

PageFile::~PageFile() { Close(); }

// Errors from close are dropped; a caller that needs its writes on disk calls Sync first.
void PageFile::Close() noexcept {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

void PageFile::RefreshPageCount() const {
  if (m_fd < 0 || m_writable) return;  // memory does not grow; our own writes are counted
  struct stat info {};
  if (::fstat(m_fd, &info) != 0) ThrowIo("cannot examine", m_path, errno);
  m_pageCount = WholePages(static_cast<std::uint64_t>(info.st_size));
}

std::uint32_t PageFile::PageCount() const {
  RefreshPageCount();
  return m_pageCount;
}

std::vector<std::uint8_t> PageFile::ReadPage(std::uint32_t n) const {
  std::vector<std::uint8_t> page(kPageSize);
  ReadPage(n, page);
  return page;
}

void PageFile::ReadPage(std::uint32_t n, std::span<std::uint8_t> out) const {
  if (out.size() != kPageSize) {
    throw Error(Error::Kind::Usage, "page buffer must be " + std::to_string(kPageSize) + " bytes");
  }
  // The size is asked for only when the page seems out of range: ordinary reads save an fstat, and
  // pages another process has added are still found by a read-only reader.
  if (n >= m_pageCount) RefreshPageCount();
  if (n >= m_pageCount) {
    ThrowDamaged(n, "lies beyond the end of the file (" + std::to_string(m_pageCount) +
                        " pages)");
  }
  const std::uint64_t offset = std::uint64_t{n} * kPageSize;
  if (m_fd < 0) {
    std::memcpy(out.data(), m_memory.data() + offset, kPageSize);
    return;
  }
  // pread may return fewer bytes than asked, so reading resumes at offset + done. Zero bytes
  // before the page is full means the file is shorter than counted.
  std::size_t done = 0;
  while (done < kPageSize) {
    const ssize_t got = ::pread(m_fd, out.data() + done, kPageSize - done,
                                static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      ThrowIo("cannot read", m_path, errno);
    }
    if (got == 0) ThrowDamaged(n, "file ends inside the page");
    done += static_cast<std::size_t>(got);
  }
}

void PageFile::RequireWritable() const {
  if (!m_writable) {
    throw Error(Error::Kind::Usage, "database is open read-only: " + m_path.string());
  }
}

void PageFile::WritePage(std::uint32_t n, std::span<const std::uint8_t> page) {
  RequireWritable();
  if (page.size() != kPageSize) {
    throw Error(Error::Kind::Usage, "page must be " + std::to_string(kPageSize) + " bytes");
  }
  // With 10 pages, 0 to 9 are overwritten, 10 appends and 11 throws, so no gap can form.
  if (n > m_pageCount) {
    throw Error(Error::Kind::Usage, "page " + std::to_string(n) + " written past the end (" +
                                        std::to_string(m_pageCount) + " pages)");
  }
  const std::uint64_t offset = std::uint64_t{n} * kPageSize;
  std::size_t done = 0;
  while (done < kPageSize) {
    const ssize_t put = ::pwrite(m_fd, page.data() + done, kPageSize - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      ThrowIo("cannot write", m_path, errno);
    }
    done += static_cast<std::size_t>(put);
  }
  // Counted only once the whole page is written; after a failed append the next one starts at the
  // same offset.
  if (n == m_pageCount) ++m_pageCount;
}

std::uint32_t PageFile::AppendPage(std::span<const std::uint8_t> page) {
  const std::uint32_t n = m_pageCount;
  WritePage(n, page);
  return n;
}

void PageFile::Sync() {
  RequireWritable();
  // fdatasync also flushes a changed file size, without which appended pages could not be read
  // back later.
  if (::fdatasync(m_fd) != 0) ThrowIo("cannot sync", m_path, errno);
}

}  // namespace jet
