// The record of a run on real files in a temporary record folder, read back with our
// engine and with mdbtools.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ExternalTool.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/records/setting/RecordWriter.h"
#include "system/FileSystem.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/records/RecordTestSupport.h"
#include "tests/frontpanel/records/setting/RecordingTestSupport.h"

namespace frontpanel::records {
namespace {

using namespace recordingtest;
namespace fs = std::filesystem;

// Drives a record writer through prepare, append and close, with the clock set by hand and the
// prompts captured, then reads the file back to see what was really stored. PrepareRecord opens
// the record and dates it, AppendReading adds one timed row per answer, and CloseRecord ends the
// run. When a step fails, the tests expect a false result, exactly one prompt and a closed writer.
// Tests that change process limits or folder permissions put them back before checking results.
class RecordWriterTest : public recordtest::RecordFolderFixture {
 protected:
  void SetUp() override {
    RecordFolderFixture::SetUp();
    UseUtc();
    g_strAppTitle = "Q3850C_AP";
    // Expected dates and times in the tests count from this moment, since the clock moves only
    // when a test advances it.
    m_clock.SetWallTime(WallAt(2009, 12, 15, 6, 8, 46));
  }

  // The only prompt shown so far.
  const sys::Prompt& OnlyPrompt() const {
    EXPECT_EQ(m_prompter.Prompts().size(), 1u);
    return m_prompter.Prompts().front();
  }

  // A closed writer must refuse a reading and accept a further close. Callers that count the
  // prompts afterwards also show that neither call adds one.
  void ExpectNothingOpen() {
    EXPECT_FALSE(m_writer.IsOpen());
    EXPECT_FALSE(m_writer.AppendReading("+1.0E+00"));
    m_writer.CloseRecord();
  }

  sys::testing::RecordingPrompter m_prompter;
  // Declared after m_prompter because members are built in order and the writer is given that
  // object. Tests that put a new value into m_prompter still see the writer's later prompts there.
  RecordWriter m_writer{m_engine, m_clock, m_prompter};
};

TEST_F(RecordWriterTest, ARunIsStoredAsItsReadingsWithTheirTimesAndTheStartDate) {
  ASSERT_TRUE(m_writer.PrepareRecord(2));
  EXPECT_TRUE(m_writer.IsOpen());
  EXPECT_EQ(m_writer.Path(), RecordPath(2));
  const std::uint32_t attributes = sys::GetFileAttributes(RecordPath(2)).attributes;
  // Only these two bits are compared, so other attributes of the file do not matter.
  EXPECT_EQ(attributes & (sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM),
            sys::FILE_ATTRIBUTE_HIDDEN | sys::FILE_ATTRIBUTE_SYSTEM);

  struct Case {
    const char* answer;
    double stored;
  };
  // Text that holds no number is still stored, as 0, and counts as a success. Blanks before the
  // number and text after it are ignored. At 15 decimal places 3.14159E-12 keeps four digits,
  // 3.142E-12, and 1.2E-16 falls to 0.
  const std::vector<Case> cases{
      {"+1.00000000012E+07\n", 10000000.0012},
      {"3.14159E-12", 3.142E-12},  // rounded to 15 decimal places
      {"1.2E-16", 0.0},
      {"garbage", 0.0},
      {"  -2.5E+03 trailing", -2500.0},
  };
  for (const Case& c : cases) {
    m_clock.Advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(m_writer.AppendReading(c.answer)) << c.answer;
  }
  m_writer.CloseRecord();
  EXPECT_FALSE(m_writer.IsOpen());
  EXPECT_TRUE(m_prompter.Prompts().empty());

  // 06:08:46 + 1.5 s per reading, cut to the whole second.
  const std::vector<double> times{TimeOfDay(6, 8, 47), TimeOfDay(6, 8, 49), TimeOfDay(6, 8, 50),
                                  TimeOfDay(6, 8, 52), TimeOfDay(6, 8, 53)};
  const std::vector<StoredReading> rows = ReadRows(m_engine.Dao(), RecordPath(2));
  ASSERT_EQ(rows.size(), cases.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_DOUBLE_EQ(rows[i].value, cases[i].stored) << cases[i].answer;
    EXPECT_DOUBLE_EQ(rows[i].time, times[i]) << i;
  }
  // The single date is the moment of PrepareRecord. The 7.5 seconds that passed during the
  // readings do not move it.
  EXPECT_EQ(ReadDates(m_engine.Dao(), RecordPath(2)), std::vector<double>{OleAt(2009, 12, 15, 6, 8, 46)});

  // The skip comes after the checks made with our own engine, so those still count on a machine
  // without the tool.
  if (!jettest::HaveTool("mdb-export")) GTEST_SKIP() << "mdbtools is not installed (scripts/setup installs it)";
  // The stored times are fractions of a day with no day part, which the export shows as day zero,
  // 1899-12-30.
  EXPECT_EQ(ExportLines(RecordPath(2), "read"),
            (std::vector<std::string>{"read_value,read_time", "10000000.0012,1899-12-30 06:08:47",
                                      "3.142e-12,1899-12-30 06:08:49", "0,1899-12-30 06:08:50",
                                      "0,1899-12-30 06:08:52", "-2500,1899-12-30 06:08:53"}));
  EXPECT_EQ(ExportLines(RecordPath(2), "read_date"),
            (std::vector<std::string>{"r_date", "2009-12-15 06:08:46"}));
}

TEST_F(RecordWriterTest, AnExistingRecordKeepsItsReadingsAndTakesTheNewStartDate) {
  WriteRecord(5, OleAt(2008, 1, 2, 3, 4, 5), {{1.5, TimeOfDay(3, 4, 6)}, {2.5, TimeOfDay(3, 4, 7)}});

  ASSERT_TRUE(m_writer.PrepareRecord(5));
  m_clock.Advance(std::chrono::seconds(1));
  EXPECT_TRUE(m_writer.AppendReading("+3.5E+00"));
  m_writer.CloseRecord();

  const std::vector<StoredReading> rows = ReadRows(m_engine.Dao(), RecordPath(5));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].value, 1.5);
  EXPECT_EQ(rows[1].value, 2.5);
  EXPECT_EQ(rows[2].value, 3.5);
  EXPECT_DOUBLE_EQ(rows[2].time, TimeOfDay(6, 8, 47));
  // One date in the list means the old one was replaced, not joined by a second row.
  EXPECT_EQ(ReadDates(m_engine.Dao(), RecordPath(5)), std::vector<double>{OleAt(2009, 12, 15, 6, 8, 46)});
}

TEST_F(RecordWriterTest, AStopBeforeTheFirstReadingLeavesADatedEmptyRecord) {
  ASSERT_TRUE(m_writer.PrepareRecord(10));
  m_writer.CloseRecord();

  EXPECT_TRUE(ReadRows(m_engine.Dao(), RecordPath(10)).empty());
  EXPECT_EQ(ReadRecordDate(m_engine.Dao(), RecordPath(10)), OleAt(2009, 12, 15, 6, 8, 46));
}

TEST_F(RecordWriterTest, ANumberOutsideTheTenRecordsOpensNothingAndSaysSo) {
  for (const int n : {0, -1, 11}) {
    // Starts each round with no prompts, because OnlyPrompt expects exactly one.
    m_prompter = sys::testing::RecordingPrompter();
    EXPECT_FALSE(m_writer.PrepareRecord(n)) << n;
    const sys::Prompt& prompt = OnlyPrompt();
    EXPECT_EQ(prompt.text, kNoRecordChosenText);
    EXPECT_EQ(prompt.caption, "Q3850C_AP");
    EXPECT_EQ(prompt.icon, sys::Icon::Warning);
    ExpectNothingOpen();
  }
  // A refused number must not leave even an empty file behind.
  EXPECT_TRUE(fs::is_empty(m_folder));
}

TEST_F(RecordWriterTest, AMissingRecordFolderOpensNothingAndSaysSo) {
  // This call removes only an empty folder, which holds here because no record has been written
  // yet.
  fs::remove(m_folder);

  EXPECT_FALSE(m_writer.PrepareRecord(1));
  const sys::Prompt& prompt = OnlyPrompt();
  EXPECT_EQ(prompt.text, "Database working folder not found.");
  EXPECT_EQ(prompt.caption, "Database folder check");
  EXPECT_EQ(prompt.buttons, sys::Buttons::Ok);
  ExpectNothingOpen();
  // The writer reports the missing folder and does not create it.
  EXPECT_FALSE(fs::exists(m_folder));
}

TEST_F(RecordWriterTest, AFileTheEngineCannotUseIsReportedWithTheEnginesWords) {
  struct Case {
    const char* name;
    void (*spoil)(const std::string& path);
  };
  const std::vector<Case> cases{
      {"damaged file", [](const std::string& path) { std::ofstream(path) << std::string(5000, 'x'); }},
      {"folder in the file's place", [](const std::string& path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_prompter = sys::testing::RecordingPrompter();
    // Clears what the round before left at this path. The damaged file would otherwise stand where
    // the next case makes its folder.
    fs::remove_all(RecordPath(3));
    c.spoil(RecordPath(3));

    EXPECT_FALSE(m_writer.PrepareRecord(3));
    const sys::Prompt& prompt = OnlyPrompt();
    EXPECT_EQ(prompt.caption, "Q3850C_AP");
    EXPECT_EQ(prompt.icon, sys::Icon::Error);
    // What was being done, the file, then the engine's own text.
    const std::string path = RecordPath(3);
    ASSERT_NE(prompt.text.find("\n" + path + "\n\n"), std::string::npos) << prompt.text;
    // The 2 stands for the line breaks after the path. A longer text proves that some words of the
    // engine follow them.
    EXPECT_GT(prompt.text.size(), prompt.text.find(path) + path.size() + 2) << prompt.text;
    ExpectNothingOpen();
    EXPECT_EQ(m_prompter.Prompts().size(), 1u);
  }
}

TEST_F(RecordWriterTest, ARecordLockedByAnotherWriterIsReportedAndKeepsItsContents) {
  WriteRecord(9, OleAt(2008, 1, 2, 3, 4, 5), {{1.5, TimeOfDay(3, 4, 6)}});
  {
    // Another writer holds the file from its first change until it closes it.
    jet::dao::Database other = m_engine.Dao().OpenDatabase(RecordPath(9));
    jet::dao::Recordset rows = other.OpenRecordset("select * from read");
    rows.AddNew();
    rows.SetFieldValue("read_value", jet::Value::FromDouble(2.5));
    rows.SetFieldValue("read_time", jet::Value::FromDate(TimeOfDay(3, 4, 7)));
    rows.Update();

    // Tried while the other writer still has the file open. The closing brace below ends its
    // recordset and database, which releases the record.
    EXPECT_FALSE(m_writer.PrepareRecord(9));
  }
  const sys::Prompt& prompt = OnlyPrompt();
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_NE(prompt.text.find(RecordPath(9)), std::string::npos) << prompt.text;
  ExpectNothingOpen();
  // The two rows are the original 1.5 and the other writer's 2.5. The refused attempt added no row
  // and, as the next check shows, did not change the date.
  EXPECT_EQ(ReadRows(m_engine.Dao(), RecordPath(9)).size(), 2u);
  EXPECT_EQ(ReadDates(m_engine.Dao(), RecordPath(9)), std::vector<double>{OleAt(2008, 1, 2, 3, 4, 5)});

  // Once the other writer has let go, the record is prepared as usual.
  EXPECT_TRUE(m_writer.PrepareRecord(9));
}

// The file may not grow past its size: the first reading that needs a new page fails.
TEST_F(RecordWriterTest, AFailedWriteClosesTheRecordOnceAndKeepsTheReadingsBeforeIt) {
  ASSERT_TRUE(m_writer.PrepareRecord(7));
  ASSERT_TRUE(m_writer.AppendReading("1"));  // the table's first data page
  // Counts the accepted readings and is also the value of the latest one, so the stored rows can
  // be checked by number and by content.
  int written = 1;
  rlimit oldLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  // By default this signal ends the process when a write passes the size limit. Ignored, it lets
  // the write fail with an error that the engine can report.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = oldLimit;
  // Only the soft limit is lowered. The hard limit stays as it was, so the old setting can be
  // restored without special rights.
  limit.rlim_cur = static_cast<rlim_t>(fs::file_size(RecordPath(7)));
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  while (written < 5000 && m_writer.AppendReading(std::to_string(written + 1))) ++written;
  // A second attempt after the failure, made before the limit is lifted. It must be refused
  // quietly, as the single prompt checked below confirms.
  const bool appendedAfter = m_writer.AppendReading("+1.0E+00");
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  // Limit and signal handling belong to the whole process, so both are restored before an
  // assertion can leave the test early.
  std::signal(SIGXFSZ, oldSignal);

  EXPECT_GT(written, 1);
  // Reaching 5000 would mean that no write failed and the test proved nothing. The bound also
  // keeps the loop finite.
  ASSERT_LT(written, 5000);
  EXPECT_FALSE(appendedAfter);
  EXPECT_FALSE(m_writer.IsOpen());
  const sys::Prompt& prompt = OnlyPrompt();
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_EQ(prompt.caption, "Q3850C_AP");
  EXPECT_NE(prompt.text.find(RecordPath(7)), std::string::npos) << prompt.text;

  const std::vector<StoredReading> rows = ReadRows(m_engine.Dao(), RecordPath(7));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(written));
  EXPECT_EQ(rows.front().value, 1.0);
  // Reading n has the value n, so a last value equal to the count shows that the failed reading
  // left no row and no accepted one was lost.
  EXPECT_EQ(rows.back().value, written);
}

// A folder that takes no new file: read-only for an ordinary user; for the superuser, who
// writes anywhere, a file-size limit of zero has the same effect on the engine.
TEST_F(RecordWriterTest, AFolderThatTakesNoNewFileIsReportedAndLeavesNothingOpen) {
  rlimit oldLimit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit noWrites = oldLimit;
  noWrites.rlim_cur = 0;
  if (::geteuid() == 0) {
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &noWrites), 0);
  } else {
    // The folder can still be listed and entered, but no file can be created in it.
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec);
  }

  const bool prepared = m_writer.PrepareRecord(4);
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldSignal);
  // Gives back write permission so that the folder's contents can be removed again. It runs in
  // both branches.
  fs::permissions(m_folder, fs::perms::owner_all);

  EXPECT_FALSE(prepared);
  const sys::Prompt& prompt = OnlyPrompt();
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_NE(prompt.text.find(RecordPath(4)), std::string::npos) << prompt.text;
  ExpectNothingOpen();
}

}  // namespace
}  // namespace frontpanel::records
