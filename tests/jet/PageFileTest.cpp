/*
 * These tests write pages filled with one byte value through PageFile and read them back, so a
 * page that is lost, swapped or half written shows at once. They cover a file created and
 * reopened, a reader open beside a writer, and an image held in memory. Refused calls are run
 * through KindOf, which turns the thrown error into a value to compare.
 */
#include "jet/PageFile.h"

#include <gtest/gtest.h>

#include <vector>

#include "FixturePaths.h"
#include "jet/Error.h"
#include "jet/Format.h"

namespace {

using jet::Error;
using jet::PageFile;

std::vector<std::uint8_t> FilledPage(std::uint8_t fill) {
  return std::vector<std::uint8_t>(jet::kPageSize, fill);
}

// Exceptions of other types pass through and fail the test by themselves. The final return value
// only completes the function: the failure is already recorded, even where Usage was expected.
Error::Kind KindOf(auto&& action) {
  try {
    action();
  } catch (const Error& e) {
    return e.GetKind();
  }
  ADD_FAILURE() << "no jet::Error thrown";
  return Error::Kind::Usage;
}

TEST(PageFile, WritesAppendsAndReadsBackAfterReopen) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "pages.mdb";
  {
    PageFile file = PageFile::Create(path);
    EXPECT_EQ(file.PageCount(), 0u);
    EXPECT_EQ(file.AppendPage(FilledPage(0xA1)), 0u);
    EXPECT_EQ(file.AppendPage(FilledPage(0xB2)), 1u);
    file.WritePage(0, FilledPage(0xC3));
    file.WritePage(2, FilledPage(0xD4));  // n == PageCount appends
    file.Sync();
    EXPECT_EQ(file.PageCount(), 3u);
  }
  PageFile file = PageFile::Open(path, PageFile::Access::ReadOnly);
  ASSERT_EQ(file.PageCount(), 3u);
  EXPECT_EQ(file.ReadPage(0), FilledPage(0xC3));
  EXPECT_EQ(file.ReadPage(1), FilledPage(0xB2));
  EXPECT_EQ(file.ReadPage(2), FilledPage(0xD4));
}

TEST(PageFile, AReaderSeesPagesAppendedAfterItOpenedTheFile) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "growing.mdb";
  PageFile writer = PageFile::Create(path);
  writer.AppendPage(FilledPage(1));
  const PageFile reader = PageFile::Open(path, PageFile::Access::ReadOnly);
  ASSERT_EQ(reader.PageCount(), 1u);
  writer.AppendPage(FilledPage(2));
  writer.AppendPage(FilledPage(3));
  // Read before PageCount is asked again, so the read itself must cope with a page beyond the
  // count of 1 seen earlier.
  EXPECT_EQ(reader.ReadPage(2), FilledPage(3));
  EXPECT_EQ(reader.PageCount(), 3u);
}

TEST(PageFile, RefusesWhatWouldLoseOrCorruptData) {
  jettest::TempDir dir;
  const auto path = dir.Path() / "pages.mdb";
  PageFile created = PageFile::Create(path);
  created.AppendPage(FilledPage(1));

  EXPECT_EQ(KindOf([&] { PageFile::Create(path); }), Error::Kind::FileExists);
  // With one page in the file, writing page 5 would leave pages 1 to 4 undefined.
  EXPECT_EQ(KindOf([&] { created.WritePage(5, FilledPage(2)); }), Error::Kind::Usage);
  EXPECT_EQ(KindOf([&] { created.WritePage(0, std::vector<std::uint8_t>(100)); }),
            Error::Kind::Usage);

  PageFile readOnly = PageFile::Open(path, PageFile::Access::ReadOnly);
  EXPECT_EQ(KindOf([&] { readOnly.WritePage(0, FilledPage(3)); }), Error::Kind::Usage);
  EXPECT_EQ(KindOf([&] { readOnly.Sync(); }), Error::Kind::Usage);
}

TEST(PageFile, ReportsMissingFilesDirectoriesAndPagesPastTheEnd) {
  jettest::TempDir dir;
  EXPECT_EQ(KindOf([&] { PageFile::Open(dir.Path() / "absent.mdb", PageFile::Access::ReadOnly); }),
            Error::Kind::FileMissing);
  // A directory does exist, so the error is Io and not FileMissing.
  EXPECT_EQ(KindOf([&] { PageFile::Open(dir.Path(), PageFile::Access::ReadOnly); }),
            Error::Kind::Io);

  // 1.5 pages: only the whole page counts, the half page is unreadable.
  std::vector<std::uint8_t> bytes(jet::kPageSize + jet::kPageSize / 2, 7);
  PageFile memory = PageFile::FromBytes(bytes);
  EXPECT_EQ(memory.PageCount(), 1u);
  try {
    memory.ReadPage(1);
    FAIL() << "page 1 read";
  } catch (const Error& e) {
    EXPECT_EQ(e.GetKind(), Error::Kind::Damaged);
    EXPECT_STREQ(e.what(), "damaged page 1: lies beyond the end of the file (1 pages)");
  }
}

}  // namespace
