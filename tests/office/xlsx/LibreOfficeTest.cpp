// Headless LibreOffice as an independent reader: it must see the values our evaluator
// computes, draw the charts, keep the chart sheet and the scroll bars. These tests need
// soffice (installed by the project's package list) and fail, not skip, without it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ChildProcess.h"
#include "LibreOffice.h"
#include "TestWorkbooks.h"
#include "office/formula/Parser.h"
#include "office/xlsx/Xlsx.h"
#include "office/xlsx/ZipInput.h"

namespace {

using namespace office::model;
using office::formula::Value;
using testing::HasSubstr;
using testsupport::LibreOffice;

// A number as LibreOffice's CSV shows it when not exporting "as shown": plain numbers
// with up to 15 significant digits, but percentages and times still in their category's
// standard form ("13.3333333333333%", "12:00:01 PM", "12:00:00.50"). Returns the value
// and how exact the text can be.
std::pair<double, double> ShownNumber(const std::string& field) {
  char* end = nullptr;
  if (field.find(':') != std::string::npos) {
    int hours = 0;
    int minutes = 0;
    double seconds = 0;
    char meridiem[3] = {};
    const int got = std::sscanf(field.c_str(), "%d:%d:%lf %2s", &hours, &minutes, &seconds, meridiem);
    if (got < 3) return {std::nan(""), 0};
    if (std::string(meridiem) == "PM" && hours < 12) hours += 12;
    if (std::string(meridiem) == "AM" && hours == 12) hours = 0;
    return {(hours * 3600 + minutes * 60 + seconds) / 86400.0, 0.006 / 86400.0};
  }
  const double shown = std::strtod(field.c_str(), &end);
  if (end == field.c_str()) return {std::nan(""), 0};
  if (std::string(end) == "%") return {shown / 100, std::abs(shown / 100) * 1e-14};
  if (*end != '\0') return {std::nan(""), 0};
  return {shown, std::abs(shown) * 1e-14};
}

void ExpectCsvShows(const std::string& field, const Value& value, const std::string& where) {
  SCOPED_TRACE(where + " = \"" + field + "\"");
  if (const double* number = value.Number()) {
    const auto [shown, precision] = ShownNumber(field);
    ASSERT_FALSE(std::isnan(shown));
    EXPECT_NEAR(shown, *number, precision + 1e-300);
  } else if (const std::string* text = value.Text()) {
    EXPECT_EQ(field, *text);
  } else if (const bool* truth = value.Boolean()) {
    EXPECT_EQ(field, *truth ? "TRUE" : "FALSE");
  } else if (const office::formula::ErrorValue* error = value.Error()) {
    EXPECT_EQ(field, office::formula::ErrorText(*error));
  } else {
    EXPECT_EQ(field, "");
  }
}

class LibreOfficeReads : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LibreOffice::Installed()) << "soffice is missing: scripts/debian-packages installs "
                                             "libreoffice-calc, which these tests need";
    m_office = std::make_unique<LibreOffice>();
  }

  // Every cell of Sheet1 in LibreOffice's CSV against the value our workbook computes.
  void ExpectSameValues(Workbook& workbook, const std::string& fileName) {
    const auto file = m_folder / fileName;
    office::xlsx::SaveWorkbook(workbook, file);
    const auto sheets = m_office->SheetsAsCsv(file, m_folder / "csv");
    ASSERT_EQ(sheets.count("Sheet1"), 1u);
    const auto& csv = sheets.at("Sheet1");
    const auto& sheet = static_cast<const Worksheet&>(workbook.SheetAt(0));
    const office::formula::CellPosition extent = sheet.UsedExtent();
    ASSERT_EQ(csv.size(), static_cast<std::size_t>(extent.row));
    for (std::int32_t row = 1; row <= extent.row; ++row) {
      for (std::int32_t column = 1; column <= extent.column; ++column) {
        const auto& fields = csv[static_cast<std::size_t>(row - 1)];
        const std::string field = static_cast<std::size_t>(column) <= fields.size()
                                      ? fields[static_cast<std::size_t>(column - 1)]
                                      : std::string();
        ExpectCsvShows(field, workbook.CellValue(0, {row, column}),
                       "R" + std::to_string(row) + "C" + std::to_string(column));
      }
    }
  }

  std::string OdsContent(const std::filesystem::path& file) {
    const auto made = m_office->Convert(file, "ods", m_folder / "ods");
    EXPECT_EQ(made.size(), 1u);
    office::xlsx::ZipInput ods(made.front(), std::uint64_t{1} << 30);
    std::string content;
    ods.Read("content.xml", std::uint64_t{1} << 30, [&](std::string_view piece) { content += piece; });
    return content;
  }

  xlsxtest::TempFolder m_folder;
  std::unique_ptr<LibreOffice> m_office;
};

TEST_F(LibreOfficeReads, HistogramSheetShowsTheValuesOurEvaluatorComputes) {
  const auto workbook = xlsxtest::LoggingWorkbook(60, false);
  ExpectSameValues(*workbook, "histogram.xlsx");
}

TEST_F(LibreOfficeReads, StripChartSheetShowsTheValuesOurEvaluatorComputes) {
  const auto workbook = xlsxtest::LoggingWorkbook(30, true);
  ExpectSameValues(*workbook, "strip.xlsx");
}

// The pictures are kept in out/xlsx/ to be looked at: the histogram's columns with the
// cumulative line on the right-hand axis and its axis titles, the strip chart, and the
// chart sheet's page. Calc's own PNG export needs LibreOffice Draw, so LibreOffice makes
// a PDF and pdftoppm (poppler-utils) turns its pages into PNG files.
TEST_F(LibreOfficeReads, ChartsRenderOnThePrintedPages) {
  auto workbook = xlsxtest::LoggingWorkbookWithChartSheet(60);
  // Within the first page's width, so the histogram is seen whole.
  Shape& histogram = static_cast<Worksheet&>(workbook->SheetAt(0)).Shapes()[2];
  histogram.left = 0;
  histogram.width = 430;
  const auto file = m_folder / "charts.xlsx";
  office::xlsx::SaveWorkbook(*workbook, file);
  const auto made = m_office->Convert(file, "pdf", m_folder / "pdf");
  ASSERT_EQ(made.size(), 1u);
  std::ifstream in(made.front(), std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), {});
  ASSERT_TRUE(pdf.starts_with("%PDF"));

  const auto pictures = xlsxtest::PictureFolder();
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    if (entry.path().filename().string().starts_with("charts-")) std::filesystem::remove(entry.path());
  }
  const auto result = testsupport::RunProgram(
      {"pdftoppm", "-png", "-r", "72", made.front().string(), (pictures / "charts").string()});
  ASSERT_EQ(result.exitCode, 0) << "pdftoppm (poppler-utils) failed or is missing: " << result.err;
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) {
    if (entry.path().filename().string().starts_with("charts-")) pages.push_back(entry.path());
  }
  std::sort(pages.begin(), pages.end());
  // The first page holds the data and the histogram, the last the chart sheet's chart.
  ASSERT_GE(pages.size(), 2u);
  EXPECT_GT(std::filesystem::file_size(pages.front()), 25000u);
  EXPECT_GT(std::filesystem::file_size(pages.back()), 5000u);
}

TEST_F(LibreOfficeReads, ChartSheetAndScrollBarsSurviveInItsOwnFormat) {
  const auto workbook = xlsxtest::LoggingWorkbookWithChartSheet(20);
  const auto file = m_folder / "controls.xlsx";
  office::xlsx::SaveWorkbook(*workbook, file);
  const std::string content = OdsContent(file);
  // The chart sheet becomes a sheet of its own holding the chart.
  const std::size_t chartSheet = content.find("table:name=\"Sheet1Chart1\"");
  ASSERT_NE(chartSheet, std::string::npos);
  EXPECT_NE(content.find("<draw:object", chartSheet), std::string::npos);
  // Both scroll bars, with their limits, steps and linked cells.
  EXPECT_THAT(content, HasSubstr("form:name=\"Scroll Bar 1\""));
  EXPECT_THAT(content, HasSubstr("form:name=\"Scroll Bar 2\""));
  EXPECT_THAT(content, HasSubstr("form:linked-cell=\"Sheet1.F7\""));
  EXPECT_THAT(content, HasSubstr("form:linked-cell=\"Sheet1.F4\""));
  EXPECT_THAT(content, HasSubstr("form:max-value=\"50\""));
}

// What LibreOffice prints for a sheet: the text of its first page's PDF, the page kept as
// out/xlsx/<name>-1.png to look at.
std::string PrintedText(LibreOffice& office, const std::filesystem::path& file, const std::filesystem::path& folder,
                        const std::string& name) {
  const auto made = office.Convert(file, "pdf", folder);
  if (made.size() != 1) throw std::runtime_error("LibreOffice made no PDF of " + file.string());
  const std::filesystem::path text = folder / (name + ".txt");
  const auto toText = testsupport::RunProgram({"pdftotext", "-layout", made.front().string(), text.string()});
  if (toText.exitCode != 0) throw std::runtime_error("pdftotext (poppler-utils) failed: " + toText.err);
  const auto picture = testsupport::RunProgram({"pdftoppm", "-png", "-r", "96", "-f", "1", "-l", "1",
                                                made.front().string(), (xlsxtest::PictureFolder() / name).string()});
  if (picture.exitCode != 0) throw std::runtime_error("pdftoppm (poppler-utils) failed: " + picture.err);
  std::ifstream in(text);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The logging sheet's time stamps and bin labels overflow Excel's standard width, which
// LibreOffice shows as ###; in columns set wide enough it shows them as they are.
TEST_F(LibreOfficeReads, ColumnsSetWideEnoughShowTimeStampsAndBinLabelsInsteadOfHashes) {
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "wide" : "standard widths");
    Workbook workbook;
    Worksheet& sheet = workbook.AddWorksheet("Sheet1");
    sheet.SetText({1, 1}, "Time");
    sheet.SetText({1, 3}, "Bin");
    for (int row = 2; row <= 4; ++row) {
      sheet.SetNumber({row, 1}, (19 * 3600 + 23 * 60 + 8.4 + row) / 86400.0);
      sheet.SetNumberFormat({row, 1}, "hh:mm:ss.0");
      sheet.SetNumber({row, 3}, 10000000.01 + row);
      sheet.SetNumberFormat({row, 3}, "\"<= \"0.000000000E+00");
      sheet.SetNumber({row, 4}, row);
    }
    if (wide) {
      sheet.SetColumnWidth(1, 12);
      sheet.SetColumnWidth(3, 20);
    }
    const std::string name = wide ? "column-widths-wide" : "column-widths-standard";
    const auto file = m_folder / (name + ".xlsx");
    office::xlsx::SaveWorkbook(workbook, file);
    const std::string printed = PrintedText(*m_office, file, m_folder / name, name);
    if (wide) {
      EXPECT_THAT(printed, HasSubstr("19:23:10.4"));
      EXPECT_THAT(printed, HasSubstr("19:23:12.4"));
      EXPECT_THAT(printed, HasSubstr("<= 1.000000201E+07"));
      EXPECT_THAT(printed, testing::Not(HasSubstr("###"))) << printed;
    } else {
      EXPECT_THAT(printed, testing::Not(HasSubstr("19:23:10.4"))) << printed;
      EXPECT_THAT(printed, HasSubstr("###"));
    }
  }
}

// A chart placed at Columns(5).Left, behind columns of other widths (one hidden), starts
// at E's edge in LibreOffice too. LibreOffice's own .xlsx of the file says where its
// model put the chart (its columns are wider than Excel's: it measures the digits in
// another font, so only the cells can agree). The first page, with each column's letter
// in row 1, is kept as out/xlsx/column-widths-chart-1.png.
TEST_F(LibreOfficeReads, AChartAtAColumnsLeftEdgeStartsInThatColumn) {
  Workbook workbook;
  Worksheet& sheet = workbook.AddWorksheet("Sheet1");
  for (int column = 1; column <= 10; ++column) sheet.SetText({1, column}, office::formula::ColumnLetters(column));
  sheet.SetNumber({2, 1}, 1);
  sheet.SetColumnWidth(1, 12);
  sheet.SetColumnWidth(2, 20);
  sheet.SetColumnWidth(3, 0.5);
  sheet.SetColumnWidth(4, 0);
  Shape& shape = sheet.AddShape(ShapeKind::Chart);
  shape.left = sheet.ColumnLeft(5);
  shape.top = sheet.RowTop(3);
  shape.width = sheet.ColumnLeft(9) - sheet.ColumnLeft(5);
  shape.height = sheet.RowTop(15) - sheet.RowTop(3);
  shape.chart->type = ChartType::ColumnClustered;
  shape.chart->series.push_back({"=Sheet1!R1C1", "=Sheet1!R2C1:R2C1", std::nullopt, AxisGroup::Primary});
  const auto file = m_folder / "column-widths-chart.xlsx";
  office::xlsx::SaveWorkbook(workbook, file);

  const auto made = m_office->Convert(file, "xlsx", m_folder / "again");
  ASSERT_EQ(made.size(), 1u);
  const std::string drawing = xlsxtest::PartText(made.front(), "xl/drawings/drawing1.xml");
  EXPECT_THAT(drawing, HasSubstr("<xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>2</xdr:row>"
                                 "<xdr:rowOff>0</xdr:rowOff></xdr:from>"));
  // LibreOffice writes the far corner as the far edge of H14, which is I15's corner.
  EXPECT_THAT(drawing, testing::ContainsRegex("<xdr:to><xdr:col>7</xdr:col><xdr:colOff>[0-9]+</xdr:colOff>"
                                              "<xdr:row>13</xdr:row>"));
  PrintedText(*m_office, file, m_folder / "pdf", "column-widths-chart");
}

}  // namespace
