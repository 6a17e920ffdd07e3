#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/records/RecordFolder.h"

namespace {

using records::ResolveRecordArgument;

TEST(RecordArgument, NumbersNameFilesOfTheFolderAndOtherTextsArePaths) {
  struct Case {
    const char* argument;
    std::optional<std::filesystem::path> path;
  };
  const Case cases[] = {
      {"1", "/r/DBfile_DB1.mdb"},   {"10", "/r/DBfile_DB10.mdb"}, {"0", std::nullopt},
      {"11", std::nullopt},         {"", std::nullopt},           {"x.mdb", "x.mdb"},
      {"/a/DBfile_DB2.mdb", "/a/DBfile_DB2.mdb"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveRecordArgument(c.argument, "/r"), c.path) << c.argument;
}

}  // namespace
