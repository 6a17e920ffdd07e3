// Calc documents over a live UNO connection: values there and back, workbooks saved as
// .xlsx and .ods that LibreOffice's own converter reads back, and the errors a caller sees.
#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "LibreOffice.h"
#include "OfficeTesting.h"
#include "office/libreoffice/CalcDocument.h"
#include "office/libreoffice/UnoRuntime.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class CalcDocumentTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { session = UnoSession::Open(LibreOfficeSettings{}).release(); }
  static void TearDownTestSuite() {
    delete session;  // closes the session, which stops its office by process id
    session = nullptr;
  }

  static inline UnoSession* session = nullptr;
};

TEST_F(CalcDocumentTest, ValuesAndFormulasMakeTheRoundTrip) {
  CalcDocument document = CalcDocument::New(*session);
  const auto b2 = document.Cell(0, 1, 1);
  const auto b3 = document.Cell(0, 1, 2);
  session->Call("writing", [&] {
    b2->setValue(42.125);
    b3->setFormula("=B2*2");
  });
  EXPECT_EQ(session->Call("reading B2", [&] { return b2->getValue(); }), 42.125);
  EXPECT_EQ(session->Call("reading B3", [&] { return b3->getValue(); }), 84.25);
  // Readings carry 12 significant digits: nothing is lost on the way.
  session->Call("writing", [&] { b2->setValue(123456.789012345); });
  EXPECT_EQ(session->Call("reading B2", [&] { return b2->getValue(); }), 123456.789012345);
  document.Close();
}

TEST_F(CalcDocumentTest, ASavedWorkbookReadsBackInLibreOfficesConverter) {
  const TemporaryFolder folder;
  CalcDocument document = CalcDocument::New(*session);
  session->Call("writing", [&] {
    document.Cell(0, 0, 0)->setFormula("Reading");
    document.Cell(0, 1, 0)->setValue(1.5e6);
    document.Cell(0, 1, 1)->setFormula("=B1/3");
  });
  document.SaveAs(folder.Path() / "Run.xlsx");
  document.SaveAs(folder.Path() / "Run.ods");
  document.Close();

  testsupport::LibreOffice reader;
  for (const char* name : {"Run.xlsx", "Run.ods"}) {
    SCOPED_TRACE(name);
    const auto sheets = reader.SheetsAsCsv(folder.Path() / name, folder.Path() / (std::string(name) + "-csv"));
    ASSERT_EQ(sheets.count("Sheet1"), 1u);
    const auto& rows = sheets.at("Sheet1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_THAT(rows[0], ElementsAre("Reading", "1500000"));
    EXPECT_THAT(rows[1], ElementsAre("", "500000"));
  }
}

TEST_F(CalcDocumentTest, FailuresAreError1004SayingWhatFailed) {
  const TemporaryFolder folder;
  CalcDocument document = CalcDocument::New(*session);
  const automation::ErrorInfo format = ErrorOf([&] { document.SaveAs(folder.Path() / "Run.xls"); });
  EXPECT_EQ(format.number, 1004);
  EXPECT_EQ(format.source, "LibreOffice");
  EXPECT_THAT(format.description, HasSubstr("only .xlsx and .ods"));

  EXPECT_THAT(ErrorOf([&] { document.Sheet(1); }).description, HasSubstr("no sheet 2"));
  // LibreOffice's own refusal comes with its message and what we were doing.
  const automation::ErrorInfo refused = ErrorOf([&] {
    session->Call("reading sheet 9", [&] { return document.Document()->getSheets()->getByName(ToUno("Sheet9")); });
  });
  EXPECT_EQ(refused.number, 1004);
  EXPECT_THAT(refused.description, StartsWith("reading sheet 9"));
  EXPECT_THAT(ErrorOf([&] { session->CreateInstance("com.example.NoSuchService"); }).description,
              HasSubstr("com.example.NoSuchService"));
  const automation::ErrorInfo missing =
      ErrorOf([&] { CalcDocument::Open(*session, folder.Path() / "Missing.xlsx"); });
  EXPECT_THAT(missing.description, HasSubstr("Missing.xlsx"));
  document.Close();
}

TEST_F(CalcDocumentTest, ADocumentOpensFromItsFile) {
  const TemporaryFolder folder;
  CalcDocument written = CalcDocument::New(*session);
  session->Call("writing", [&] { written.Cell(0, 2, 3)->setValue(-0.25); });
  written.SaveAs(folder.Path() / "Back.xlsx");
  written.Close();

  CalcDocument read = CalcDocument::Open(*session, folder.Path() / "Back.xlsx");
  const auto c4 = read.Cell(0, 2, 3);
  EXPECT_EQ(session->Call("reading C4", [&] { return c4->getValue(); }), -0.25);
  read.Close();
}

// An add-in is one installed file that every office of every run opens: Calc must take its
// extension, and two offices must be able to hold it at once.
TEST_F(CalcDocumentTest, AnAddInFileOpensInTwoOfficesAtOnceAndLeavesNoLockFile) {
  const TemporaryFolder folder;
  CalcDocument written = CalcDocument::New(*session);
  session->Call("writing", [&] { written.Cell(0, 0, 0)->setValue(42); });
  written.SaveAs(folder.Path() / "Tools.xlsx");
  written.Close();
  std::filesystem::rename(folder.Path() / "Tools.xlsx", folder.Path() / "Tools.xla");

  const std::unique_ptr<UnoSession> other = UnoSession::Open(LibreOfficeSettings{});
  CalcDocument first = CalcDocument::Open(*session, folder.Path() / "Tools.xla");
  CalcDocument second = CalcDocument::Open(*other, folder.Path() / "Tools.xla");
  const auto a1 = second.Cell(0, 0, 0);
  EXPECT_EQ(other->Call("reading A1", [&] { return a1->getValue(); }), 42);
  std::vector<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    beside.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(beside, ElementsAre("Tools.xla"));
  second.Close();
  first.Close();
}

}  // namespace
}  // namespace office::libreoffice::testing
