#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ExternalTool.h"
#include "RecordSchema.h"
#include "jet/dao/DBEngine.h"
#include "jet/dao/EngineStorage.h"
#include "system/Clock.h"
#include "tools/records/RecordsCommand.h"

namespace {

namespace fs = std::filesystem;
using jet::Value;

constexpr double kDate = 40162.0 + (6 * 3600 + 8 * 60 + 46) / 86400.0;  // 2009-12-15 06:08:46

// A record folder written by our engine the way the front panel writes it.
class RecordsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    m_folder = m_dir / "DB";
    fs::create_directory(m_folder);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  fs::path Record(int n) { return m_folder / ("DBfile_DB" + std::to_string(n) + ".mdb"); }

  void WriteRecord(int n, std::optional<double> date, const std::vector<double>& values) {
    jet::dao::Database db = m_engine.CreateDatabase(Record(n), jet::dao::dbLangGeneral);
    jettest::CreateRecordTables(db);
    if (date) {
      jet::dao::Recordset stamp = db.OpenRecordset("select * from read_date");
      stamp.AddNew();
      stamp.SetFieldValue("r_date", Value::FromDate(*date));
      stamp.Update();
    }
    jet::dao::Recordset rows = db.OpenRecordset("select * from read");
    int second = 14 * 3600 + 3 * 60 + 22;
    for (const double value : values) {
      rows.AddNew();
      rows.SetFieldValue("read_value", Value::FromDouble(value));
      rows.SetFieldValue("read_time", Value::FromDate(second++ / 86400.0));
      rows.Update();
    }
  }

  // Runs the command in process; the working directory is the parent of DB.
  int Run(const std::vector<std::string>& arguments) {
    m_out.str("");
    m_err.str("");
    return records::RunRecordsCommand(arguments, m_dir, m_out, m_err);
  }

  sys::ManualClock m_clock;
  jet::EngineStorage m_storage{m_clock, jet::SyncPolicy::OsCache};
  jet::dao::DBEngine m_engine{m_storage};
  fs::path m_dir;
  fs::path m_folder;
  std::ostringstream m_out;
  std::ostringstream m_err;
};

TEST_F(RecordsTool, ListsStatsAndExportsLikeTheViewer) {
  WriteRecord(1, kDate, {1.5, 2.5, 3.5});
  WriteRecord(3, std::nullopt, {});
  WriteRecord(10, kDate + 1, {});

  EXPECT_EQ(Run({"list"}), records::kExitOk);
  EXPECT_EQ(m_out.str(),
            "Record 1            ( 09 / 12 / 15 -- 06 : 08 : 46 )    3 readings\n"
            "Record 3            (no date)    0 readings\n"
            "Record 10            ( 09 / 12 / 16 -- 06 : 08 : 46 )    0 readings\n");

  EXPECT_EQ(Run({"stats", "1"}), records::kExitOk);
  EXPECT_EQ(m_out.str(), "Data Quantity : 3\nMAX : 3.5\nMIN : 1.5\nAVG : 2.5\n");
  EXPECT_EQ(Run({"stats", "10"}), records::kExitOk);
  EXPECT_EQ(m_out.str(), "Data Quantity : 0\nMAX : -\nMIN : -\nAVG : -\n");

  EXPECT_EQ(Run({"export", "1"}), records::kExitOk);
  EXPECT_EQ(m_out.str(),
            "Time,Value, ,DateTime : ( 09 / 12 / 15 -- 06 : 08 : 46 )\r\n"
            "\"14 : 03 : 22\",1.50000000000000\r\n"
            "\"14 : 03 : 23\",2.50000000000000\r\n"
            "\"14 : 03 : 24\",3.50000000000000\r\n");

  const fs::path csv = m_dir / "out.csv";
  EXPECT_EQ(Run({"--folder", m_folder.string(), "export", "10", csv.string()}), records::kExitOk);
  std::ifstream written(csv, std::ios::binary);
  std::stringstream content;
  content << written.rdbuf();
  EXPECT_EQ(content.str(), "Time,Value, ,DateTime : ( 09 / 12 / 16 -- 06 : 08 : 46 )\r\n");
  EXPECT_EQ(m_err.str(), "No data in file\n");
}

TEST_F(RecordsTool, CheckFindsDamageAndForeignFiles) {
  WriteRecord(1, kDate, {1.0, 2.0});
  WriteRecord(2, std::nullopt, {4.0});
  EXPECT_EQ(Run({"check", Record(1).string()}), records::kExitOk);
  EXPECT_EQ(m_out.str(), Record(1).string() + ": OK, 2 readings, dated ( 09 / 12 / 15 -- 06 : 08 : 46 )\n");
  EXPECT_EQ(Run({"check", "2"}), records::kExitOk);
  EXPECT_NE(m_out.str().find("note: read_date holds no row"), std::string::npos) << m_out.str();

  // Every page after the header overwritten: the catalog cannot be read.
  {
    std::fstream file(Record(1), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096);
    file << std::string(4096 * 2, '\x5a');
  }
  EXPECT_EQ(Run({"check", "1"}), records::kExitDamaged);
  EXPECT_NE(m_err.str().find("damaged page"), std::string::npos) << m_err.str();
  EXPECT_EQ(Run({"list"}), records::kExitDamaged);
  EXPECT_NE(m_out.str().find("Record 1            damaged: "), std::string::npos) << m_out.str();

  // A Jet file without the record tables.
  const fs::path other = m_dir / "other.mdb";
  {
    jet::dao::Database db = m_engine.CreateDatabase(other, jet::dao::dbLangGeneral);
    jet::dao::TableDef read = db.CreateTableDef("read_date");
    read.CreateField("r_date", jet::dao::dbText, 20);
    read.Append();
  }
  EXPECT_EQ(Run({"check", other.string()}), records::kExitDamaged);
  EXPECT_NE(m_err.str().find("not a record file: it has no table 'read'"), std::string::npos) << m_err.str();
  {
    jet::dao::Database db = m_engine.OpenDatabase(other);
    jet::dao::TableDef read = db.CreateTableDef("read");
    read.CreateField("read_value", jet::dao::dbDouble, 20);
    read.CreateField("read_time", jet::dao::dbDate, 20);
    read.Append();
  }
  EXPECT_EQ(Run({"check", other.string()}), records::kExitDamaged);  // r_date is text
  EXPECT_NE(m_err.str().find("not a record file: table 'read_date'"), std::string::npos) << m_err.str();
}

TEST_F(RecordsTool, CommandLineErrors) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  const Case cases[] = {
      {{}, records::kExitUsage},
      {{"frobnicate"}, records::kExitUsage},
      {{"stats"}, records::kExitUsage},
      {{"stats", "11"}, records::kExitUsage},
      {{"stats", "1", "2"}, records::kExitUsage},
      {{"list", "x"}, records::kExitUsage},
      {{"--folder"}, records::kExitUsage},
      {{"--verbose", "list"}, records::kExitUsage},
      {{"stats", "4"}, records::kExitNotFound},  // no such file
      {{"--folder", "/nonexistent/q3850c", "list"}, records::kExitNotFound},
      {{"--help"}, records::kExitOk},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.arguments) line += a + " ";
    EXPECT_EQ(Run(c.arguments), c.exitCode) << line;
  }
  EXPECT_EQ(Run({"export", "1", (m_dir / "no" / "such" / "dir.csv").string()}), records::kExitNotFound);
}

TEST_F(RecordsTool, TheProgramRunsWithItsExitCodes) {
  WriteRecord(1, kDate, {2.0});
  const jettest::ToolResult help = jettest::RunTool({Q3850C_RECORDS_PROGRAM, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("Usage: q3850c-records"), std::string::npos);
  const jettest::ToolResult stats =
      jettest::RunTool({Q3850C_RECORDS_PROGRAM, "--folder", m_folder.string(), "stats", "1"});
  EXPECT_EQ(stats.exitCode, 0);
  EXPECT_EQ(stats.output, "Data Quantity : 1\nMAX : 2\nMIN : 2\nAVG : 2\n");
  EXPECT_EQ(jettest::RunTool({Q3850C_RECORDS_PROGRAM, "--folder", m_folder.string(), "stats", "2"}).exitCode,
            records::kExitNotFound);
}

}  // namespace
