// The Chart Record dialog on real widgets (off-screen) over real record files.
#include <gtest/gtest.h>

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "frontpanel/records/RecordFolder.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/chart/ChartBitmap.h"
#include "tests/frontpanel/records/chart/ChartTestSupport.h"

namespace frontpanel::records {
namespace {

using charttest::ChartDialogFixture;
using charttest::kCyan;
using charttest::Readings;
using charttest::RecordDate;

// Works the chart dialog's controls as a user would and compares pixels, texts and prompts. A test
// writes its records first, because opening the dialog fills the list; then it chooses an entry by
// list index, may set a range, clicks Draw and moves the slider. Two images matter: the picture on
// show, which can carry the marker, and the copy m_imageDC, which holds the bare lines. In the
// pixel checks the first drawn reading lies on row 168, the readings are spread evenly over 584
// columns, and the spread between smallest and largest reading takes 84 rows.
constexpr const char* kDate = "09 / 12 / 15 -- 06 : 08 : 46";
const QColor kRed{255, 0, 0};

bool IsBackground(const QImage& image, int x, int y) {
  // Compares with a freshly made grid bitmap at the same place, since the background is black or
  // grid-coloured depending on the pixel.
  return image.pixelColor(x, y) == ChartGridBitmap().toImage().pixelColor(x, y);
}

// The line's last point lies on the right edge, one column past the picture; the pen
// reaches the last column within a pixel of that point's height.
bool ReachesRightEdge(const QImage& image, int y, const QColor& colour) {
  const int x = image.width() - 1;
  return image.pixelColor(x, y - 1) == colour || image.pixelColor(x, y) == colour ||
         image.pixelColor(x, y + 1) == colour;
}

class ChartOpeningTest : public ChartDialogFixture {};

TEST_F(ChartOpeningTest, ListsTheDatedRecordsAndStartsWithNothingDrawn) {
  WriteRecord(1, RecordDate(), Readings({10.0, 12.0, 11.0}));
  WriteRecord(2, std::nullopt, Readings({1.0}));  // no date: not listed
  WriteRecord(4, RecordDate() + 1.0, {});         // dated, no readings: listed
  CChartRecordDlg& d = Open();

  ASSERT_EQ(d.GetCount(IDC_CHART_RECORDS), 2);
  EXPECT_EQ(d.GetItemText(IDC_CHART_RECORDS, 0), RecordLabel(1, RecordDate(), LabelStyle::Listing));
  EXPECT_EQ(d.GetItemText(IDC_CHART_RECORDS, 1), RecordLabel(4, RecordDate() + 1.0, LabelStyle::Listing));
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_RECORDS), "Please select a record.");
  EXPECT_EQ(d.m_folder, m_folder);
  EXPECT_TRUE(prompter.Prompts().empty());

  EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CHART_ALL));
  EXPECT_FALSE(d.IsDlgButtonChecked(IDC_CHART_RANGE));
  for (const int id : {IDC_CHART_FROM, IDC_CHART_TO, IDC_CHART_DRAW}) EXPECT_FALSE(d.IsItemEnabled(id)) << id;
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
  EXPECT_FALSE(d.m_drawn);
  // The copy is null until something is drawn; clearing a drawing leaves the bare grid in it
  // instead.
  EXPECT_TRUE(d.m_imageDC.isNull());
  // The colour value holds red in the low byte, then green, then blue: 0x00FFFF00 has full blue
  // and green and no red, which is cyan.
  EXPECT_EQ(d.m_chartColor, 0x00FFFF00u);
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
  EXPECT_EQ(d.Picture().size(), QSize(584, 337));  // bitmap 161: black, a dark teal grid
  EXPECT_EQ(Pixel(1, 1), QColor(Qt::black));
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {583, 336}, {291, 20}, {20, 168}}) {
    EXPECT_EQ(Pixel(x, y), kChartGridColor) << x << "," << y;
  }
  EXPECT_EQ(d.Item<QLabel>(IDC_CHART_SWATCH)->pixmap().toImage().pixelColor(5, 5), kCyan);

  EXPECT_EQ(d.windowTitle().toStdString(), "Chart Record");
  const std::vector<std::pair<int, std::string>> captions{
      {IDC_CHART_SETTING, "Setting"},           {IDC_CHART_COLOR_CAPTION, "Color Print"},
      {IDC_CHART_CHANGE_COLOR, "Change Color"}, {IDC_CHART_QUANTITY_CAPTION, "Data Quantity\xEF\xBC\x9A"},
      {IDC_CHART_DRAW, "Draw"},                 {IDC_CHART_CLEAR, "Clear"},
      {IDC_CHART_ALL, "  Drawing with all"},    {IDC_CHART_RANGE, "  Drawing data from"},
      {IDC_CHART_TO_CAPTION, "to"},             {IDC_CHART_TRAILER, ""},
      {IDC_CHART_EXIT, "Exit"}};
  for (const auto& [id, caption] : captions) EXPECT_EQ(d.GetDlgItemText(id), caption) << id;
}

TEST_F(ChartOpeningTest, EachOpeningStartsAfresh) {
  WriteRecord(1, RecordDate(), Readings({10.0, 12.0, 11.0}));
  Open();
  Choose(0);
  // The colour is queued before the click, because the click takes its answer from this list; with
  // the list empty the choice counts as cancelled.
  dialogs.colors.push_back(0x000000FFu);
  Click(IDC_CHART_CHANGE_COLOR);
  ChooseRange("1", "3");
  Click(IDC_CHART_DRAW);
  ASSERT_TRUE(dialog->m_drawn);

  // The first opening has left a drawing, a red pen, a range and a count behind, so one of them
  // surviving would show in the checks below.
  CChartRecordDlg& d = Open();
  EXPECT_FALSE(d.m_drawn);
  EXPECT_TRUE(d.m_imageDC.isNull());
  EXPECT_EQ(d.m_chartColor, 0x00FFFF00u);
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
  EXPECT_TRUE(d.IsDlgButtonChecked(IDC_CHART_ALL));
  EXPECT_FALSE(d.IsDlgButtonChecked(IDC_CHART_RANGE));
  for (const int id : {IDC_CHART_FROM, IDC_CHART_TO, IDC_CHART_DRAW}) EXPECT_FALSE(d.IsItemEnabled(id)) << id;
  for (const int id : {IDC_CHART_FROM, IDC_CHART_TO, IDC_CHART_QUANTITY}) EXPECT_EQ(d.GetDlgItemText(id), "") << id;
  EXPECT_EQ(Slider().maximum(), 0);
}

TEST_F(ChartOpeningTest, WithoutRecordsOrFolderTheListSaysSo) {
  CChartRecordDlg& d = Open();
  EXPECT_EQ(d.GetCount(IDC_CHART_RECORDS), 0);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_RECORDS), "No records were found.");
  EXPECT_TRUE(prompter.Prompts().empty());

  WriteRecord(1, RecordDate(), Readings({1.0, 2.0}));
  // Back in the root, the folder rule looks for DB below it, and the rename on the next line takes
  // that away.
  std::filesystem::current_path(m_root);
  std::filesystem::rename(m_folder, m_root / "elsewhere");
  Open();
  ASSERT_EQ(prompter.Prompts().size(), 1u);
  EXPECT_EQ(LastPrompt(), (sys::Prompt{std::string(kFolderMissingText), "Database check"}));
  // The reference d was bound at the first opening and is read again here, so the test relies on
  // Open using the same dialog object both times.
  EXPECT_EQ(d.m_folder, "");
  EXPECT_EQ(d.GetCount(IDC_CHART_RECORDS), 0);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_RECORDS), "No records were found.");
}

TEST_F(ChartOpeningTest, ExitEndsTheModalLoop) {
  Open().hide();
  // The click is queued before DoModal, which blocks, and is delivered once the modal loop runs;
  // without it the test would hang there.
  QTimer::singleShot(0, dialog.get(), [this] { Click(IDC_CHART_EXIT); });
  EXPECT_EQ(dialog->DoModal(), QDialog::Rejected);
  EXPECT_EQ(dialog->parent(), nullptr);
}

class ChartDrawingTest : public ChartDialogFixture {};

TEST_F(ChartDrawingTest, ChoosingARecordShowsItsCountAndAllowsDrawing) {
  WriteRecord(3, RecordDate(), Readings({10.0, 12.0, 11.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  // The list index is not the record number: entry 0 is record 3, the only dated file.
  EXPECT_EQ(d.m_recordNumber, 3);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_QUANTITY), "3");
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_DRAW));
}

TEST_F(ChartDrawingTest, LineRunsThroughTheReadingsPixels) {
  WriteRecord(1, RecordDate(), Readings({10.0, 12.0, 11.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  Click(IDC_CHART_DRAW);

  EXPECT_TRUE(d.m_drawn);
  EXPECT_EQ(d.m_scale, 1e8);
  EXPECT_EQ(d.m_maxValue, 12.0);
  EXPECT_EQ(d.m_minValue, 10.0);
  EXPECT_EQ(Slider().minimum(), 0);
  EXPECT_EQ(Slider().maximum(), 2);
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
  // (0, 168) mid-height on the left edge; (292, 84) a quarter higher at mid-width; the
  // third point (584, 126) an eighth above the middle on the right edge. The picture
  // shows the marker on the first reading, its kept copy the bare line.
  const QImage chart = d.m_imageDC.toImage();
  // The point (146, 126) is halfway from (0, 168) to (292, 84), so it shows that the readings are
  // joined and not just dotted in.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 168}, {146, 126}, {292, 84}}) {
    EXPECT_EQ(chart.pixelColor(x, y), kCyan) << x << "," << y;
  }
  EXPECT_TRUE(ReachesRightEdge(chart, 126, kCyan));
  // The line must have left the mid-line at the middle reading, and must not start at the height
  // of the largest one.
  EXPECT_TRUE(IsBackground(chart, 292, 168));
  EXPECT_TRUE(IsBackground(chart, 0, 84));
  EXPECT_EQ(Pixel(292, 84), kCyan);
  // This is the right side of the white marker box round (0, 168); the box reaches three pixels
  // each way, so its left side falls outside the picture.
  EXPECT_EQ(Pixel(3, 168), QColor(Qt::white));
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "1");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "10.000000000000000");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_DATE), kDate);
}

TEST_F(ChartDrawingTest, RangeFiveToTwoDrawsPositionsTwoToFive) {
  WriteRecord(1, RecordDate(), Readings({9.0, 2.0, 3.0, 4.0, 5.0, 0.0, 7.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  // Ends given in reverse are swapped. Positions count from 1, so 2 to 5 are the readings 2, 3, 4
  // and 5; the 9 and 0 outside the range must not count for the largest and smallest value.
  ChooseRange("5", "2");
  Click(IDC_CHART_DRAW);

  ASSERT_TRUE(d.m_drawn);
  EXPECT_EQ(d.m_maxValue, 5.0);
  EXPECT_EQ(d.m_minValue, 2.0);
  EXPECT_EQ(Slider().maximum(), 3);
  // Readings 2, 3, 4, 5 at x 0, 195, 389, 584, rising from the mid-line to a quarter.
  const QImage chart = d.m_imageDC.toImage();
  // Steps of 584 / 3 put the inner readings at 194.7 and 389.3, rounded to 195 and 389; each step
  // of 1 in a spread of 3 climbs 28 of the 84 rows.
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 168}, {195, 140}, {389, 112}}) {
    EXPECT_EQ(chart.pixelColor(x, y), kCyan) << x << "," << y;
  }
  EXPECT_TRUE(ReachesRightEdge(chart, 84, kCyan));
  // The position shown is the one in the whole record, so slider 0 reads 2 here and not 1.
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "2");
}

TEST_F(ChartDrawingTest, InvalidRangesDrawNothingAndSaySo) {
  WriteRecord(1, RecordDate(), Readings({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0}));
  struct Case {
    std::string from;
    std::string to;
    std::string message;
  };
  // Zero is below the first position, equal ends span no line, and 8 goes past the seven readings.
  // The first two share a message; only the last is called over-range.
  const std::vector<Case> cases{{"0", "5", "Input Data Error! Please re-enter."},
                                {"3", "3", "Input Data Error! Please re-enter."},
                                {"1", "8", "Over-range! Please re-enter."}};
  CChartRecordDlg& d = Open();
  Choose(0);
  for (const Case& c : cases) {
    ChooseRange(c.from, c.to);
    Click(IDC_CHART_DRAW);
    EXPECT_EQ(LastPrompt(), (sys::Prompt{c.message, "ERROR", sys::Icon::Error})) << c.from << " to " << c.to;
    EXPECT_FALSE(d.m_drawn);
    EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
    EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
  }
  EXPECT_EQ(prompter.Prompts().size(), cases.size());
}

TEST_F(ChartDrawingTest, RecordWithoutReadingsDrawsNothing) {
  WriteRecord(1, RecordDate(), {});
  CChartRecordDlg& d = Open();
  Choose(0);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_QUANTITY), "0");
  // A dated record with no readings can still be chosen; the refusal comes at drawing, as an
  // information box and not an error.
  Click(IDC_CHART_DRAW);

  ASSERT_EQ(prompter.Prompts().size(), 1u);
  EXPECT_EQ(LastPrompt().caption, "Q3850C_AP");
  EXPECT_EQ(LastPrompt().icon, sys::Icon::Information);
  EXPECT_FALSE(d.m_drawn);
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
}

TEST_F(ChartDrawingTest, SingleReadingIsAPointOnTheMidLine) {
  WriteRecord(1, RecordDate(), Readings({42.5}));
  CChartRecordDlg& d = Open();
  Choose(0);
  Click(IDC_CHART_DRAW);

  ASSERT_TRUE(d.m_drawn);
  EXPECT_EQ(d.m_imageDC.toImage().pixelColor(0, 168), kCyan);
  // One reading has no neighbour to be joined to, so the column next to it stays background.
  EXPECT_TRUE(IsBackground(d.m_imageDC.toImage(), 1, 168));
  EXPECT_EQ(Slider().maximum(), 0);
  // The slider cannot move: its one reading is shown with the drawing.
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "1");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "42.500000000000000");
}

TEST_F(ChartDrawingTest, SecondDrawingKeepsTheFirstLineInItsColour) {
  WriteRecord(1, RecordDate(), Readings({10.0, 12.0, 11.0}));
  WriteRecord(2, RecordDate(), Readings({10.0, 8.0, 9.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  Click(IDC_CHART_DRAW);

  dialogs.colors.push_back(0x000000FFu);  // red
  Click(IDC_CHART_CHANGE_COLOR);
  EXPECT_EQ(d.m_chartColor, 0x000000FFu);
  EXPECT_EQ(Pixel(292, 84), kCyan);  // the line drawn keeps its colour
  EXPECT_EQ(d.Item<QLabel>(IDC_CHART_SWATCH)->pixmap().toImage().pixelColor(5, 5), kRed);

  Choose(1);
  Click(IDC_CHART_DRAW);
  EXPECT_EQ(Pixel(292, 84), kCyan);
  // Record 2 falls from 10 to 8 where record 1 climbs to 12, so its middle point is at 168 + 84 =
  // 252, and the two lines are well apart there.
  EXPECT_EQ(Pixel(292, 252), kRed);
  EXPECT_EQ(d.m_imageDC.toImage().pixelColor(0, 168), kRed);  // drawn last, over the first line's start
}

TEST_F(ChartDrawingTest, CancelledColourChoiceKeepsTheColour) {
  CChartRecordDlg& d = Open();
  Click(IDC_CHART_CHANGE_COLOR);
  EXPECT_EQ(dialogs.colorDialogs, 1);
  EXPECT_EQ(d.m_chartColor, 0x00FFFF00u);
}

class ChartMarkerTest : public ChartDialogFixture {
 protected:
  // Eleven readings 1, 1.5, ... 6.125 (the last one with more digits to show).
  void DrawElevenReadings() {
    std::vector<double> values;
    for (int i = 0; i < 10; ++i) values.push_back(1.0 + 0.5 * i);
    values.push_back(6.125);
    WriteRecord(1, RecordDate(), Readings(values));
    Open();
    Choose(0);
    Click(IDC_CHART_DRAW);
    ASSERT_TRUE(dialog->m_drawn);
  }
};

TEST_F(ChartMarkerTest, SliderWalksTheDrawnReadings) {
  DrawElevenReadings();
  CChartRecordDlg& d = *dialog;
  EXPECT_EQ(Slider().maximum(), 10);

  // The last reading: spread 5.125, scale 1E8, so it sits a quarter of the height up on
  // the right edge; the marker is the 7 x 7 box round (584, 84), cut by the edge.
  SlideTo(10);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "11");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "6.125000000000000");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_DATE), kDate);
  EXPECT_EQ(d.m_indexText, "11");
  const QImage atEnd = PictureImage();
  EXPECT_EQ(atEnd.pixelColor(581, 84), QColor(Qt::white));
  EXPECT_EQ(atEnd.pixelColor(581, 81), QColor(Qt::white));
  // The inside of the box is black, covering the end of the line.
  EXPECT_EQ(atEnd.pixelColor(582, 84), QColor(Qt::black));

  // The first reading: the marker moves to the left edge on the mid-line, the old one goes.
  SlideTo(0);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "1");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "1.000000000000000");
  const QImage atStart = PictureImage();
  EXPECT_EQ(atStart.pixelColor(3, 168), QColor(Qt::white));
  EXPECT_EQ(atStart.pixelColor(0, 165), QColor(Qt::white));
  // Where the old marker stood, the picture must match the kept copy again.
  EXPECT_EQ(atStart.pixelColor(581, 84), d.m_imageDC.toImage().pixelColor(581, 84));
}

TEST_F(ChartMarkerTest, MarkerFollowsTheDrawnRangeWhateverTheEditsSayNow) {
  WriteRecord(1, RecordDate(), Readings({9.0, 2.0, 3.0, 4.0, 5.0, 0.0, 7.0}));
  WriteRecord(2, RecordDate(), Readings({100.0, 200.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  ChooseRange("5", "2");
  Click(IDC_CHART_DRAW);
  ASSERT_TRUE(d.m_drawn);

  // After the drawing: other range ends, "all", and another record chosen.
  d.SetDlgItemText(IDC_CHART_FROM, "0");
  d.SetDlgItemText(IDC_CHART_TO, "99");
  Click(IDC_CHART_ALL);
  Choose(1);
  SlideTo(1);
  // Slider 1 is the second of the drawn positions 2 to 5, so position 3 with the value 3.0 of
  // record 1. Following the edits or record 2 would give another reading.
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "3");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "3.000000000000000");
  SlideTo(3);
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "5");
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_VALUE), "5.000000000000000");
  EXPECT_EQ(Pixel(581, 84), QColor(Qt::white));  // on the reading's point
}

TEST_F(ChartMarkerTest, AllEqualReadingsPutTheMarkerOnTheMidLine) {
  // Equal readings have a spread of zero, so there is no height to scale by, and the points stay
  // on row 168.
  WriteRecord(1, RecordDate(), Readings({3.0, 3.0, 3.0, 3.0, 3.0}));
  Open();
  Choose(0);
  Click(IDC_CHART_DRAW);
  EXPECT_EQ(Pixel(146, 168), kCyan);
  EXPECT_EQ(Pixel(438, 168), kCyan);
  SlideTo(2);
  EXPECT_EQ(Pixel(289, 168), QColor(Qt::white));  // box round (292, 168)
  EXPECT_EQ(Pixel(295, 165), QColor(Qt::white));
}

TEST_F(ChartMarkerTest, ClearShowsTheBareBackgroundAndStopsTheMarker) {
  DrawElevenReadings();
  CChartRecordDlg& d = *dialog;
  SlideTo(4);
  ASSERT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "5");

  Click(IDC_CHART_CLEAR);
  EXPECT_FALSE(d.m_drawn);
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
  EXPECT_EQ(d.m_imageDC.toImage(), ChartGridBitmap().toImage());
  SlideTo(7);
  // Slider 7 would show 8 if the marker still worked; the text stays at the 5 from before the
  // clearing.
  EXPECT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "5");
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());
}

TEST_F(ChartMarkerTest, RepaintComesBackFromTheImageCopyWithoutTheMarker) {
  DrawElevenReadings();
  CChartRecordDlg& d = *dialog;
  const QImage drawn = d.m_imageDC.toImage();
  SlideTo(5);
  // Makes sure the marker is in the picture, so that the comparison below proves it was removed.
  ASSERT_NE(PictureImage(), drawn);

  Click(IDC_CHART_CHANGE_COLOR);  // cancelled: the picture repaints from its copy
  EXPECT_EQ(PictureImage(), drawn);

  // What the window shows when it is painted holds the line.
  d.resize(d.sizeHint());
  const QImage window = d.grab().toImage();
  const QPoint origin = d.Picture().mapTo(&d, QPoint(0, 0));
  // The grab covers the whole window, so chart points are shifted by the picture's place in it.
  EXPECT_EQ(window.pixelColor(origin + QPoint(0, 168)), kCyan);
  EXPECT_EQ(window.pixelColor(origin + QPoint(583, 84)), kCyan);

  // A second drawing does not keep the marker left on the picture in its copy.
  SlideTo(5);
  // The same record in the same colour gives the same pixels again, so a difference could only
  // come from the marker.
  Click(IDC_CHART_DRAW);
  EXPECT_EQ(d.m_imageDC.toImage(), drawn);
}

class ChartFailureTest : public ChartDialogFixture {};

TEST_F(ChartFailureTest, MissingFolderStopsSelectionAndDrawing) {
  WriteRecord(1, RecordDate(), Readings({1.0, 2.0}));
  CChartRecordDlg& d = Open();
  Choose(0);
  // Drawing is allowed before the folder goes, so the refusal below comes from the folder check
  // and not from a disabled button.
  ASSERT_TRUE(d.IsItemEnabled(IDC_CHART_DRAW));
  std::filesystem::current_path(m_root);
  std::filesystem::rename(m_folder, m_root / "elsewhere");
  // Drawing and choosing show the same text as opening does, but under another caption.
  const sys::Prompt folderMissing{std::string(kFolderMissingText), "DoreDaruro Database folder check"};

  Click(IDC_CHART_DRAW);
  EXPECT_EQ(LastPrompt(), folderMissing);
  EXPECT_FALSE(d.m_drawn);
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
  EXPECT_EQ(PictureImage(), ChartGridBitmap().toImage());

  Choose(0);
  EXPECT_EQ(LastPrompt(), folderMissing);
  EXPECT_EQ(prompter.Prompts().size(), 2u);
}

TEST_F(ChartFailureTest, DamagedFilesShowTheEngineErrorAndLeaveTheDialogUsable) {
  WriteRecord(1, RecordDate(), Readings({10.0, 12.0, 11.0}));
  WriteRecord(3, RecordDate(), Readings({1.0, 2.0}));
  // The temporary stream closes at the end of the statement, so the damaged file is complete
  // before the dialog reads it.
  std::ofstream(RecordPath(2), std::ios::binary) << std::string(8192, 'x');
  CChartRecordDlg& d = Open();

  // The list: one box naming the damaged file; the others are listed.
  ASSERT_EQ(prompter.Prompts().size(), 1u);
  EXPECT_EQ(LastPrompt().caption, "Q3850C_AP");
  EXPECT_EQ(LastPrompt().icon, sys::Icon::Error);
  EXPECT_NE(LastPrompt().text.find(RecordPath(2)), std::string::npos);
  EXPECT_EQ(d.GetCount(IDC_CHART_RECORDS), 2);

  // A file damaged after it was chosen: the drawing stops with the engine's message.
  Choose(0);
  Click(IDC_CHART_DRAW);
  const QImage drawn = d.m_imageDC.toImage();
  // Entry 1 is record 3, because the damaged record 2 is not in the list.
  Choose(1);
  std::ofstream(RecordPath(3), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
  Click(IDC_CHART_DRAW);
  ASSERT_EQ(prompter.Prompts().size(), 2u);
  EXPECT_EQ(LastPrompt().icon, sys::Icon::Error);
  EXPECT_NE(LastPrompt().text.find(RecordPath(3)), std::string::npos);
  EXPECT_FALSE(d.m_drawn);
  EXPECT_TRUE(d.IsItemEnabled(IDC_CHART_CLEAR));
  // The failed drawing resets m_drawn but leaves the earlier line in the picture, without its
  // marker.
  EXPECT_EQ(PictureImage(), drawn);

  // The marker of a damaged drawn record says so too, once per move.
  Choose(0);
  Click(IDC_CHART_DRAW);
  ASSERT_TRUE(d.m_drawn);
  std::ofstream(RecordPath(1), std::ios::binary | std::ios::trunc) << std::string(8192, 'x');
  SlideTo(1);
  ASSERT_EQ(prompter.Prompts().size(), 3u);
  EXPECT_NE(LastPrompt().text.find(RecordPath(1)), std::string::npos);
  // Drawing record 1 again in the same colour changed no pixel of the line, so the earlier image
  // still serves; the failed move leaves no marker.
  EXPECT_EQ(PictureImage(), drawn);
}

}  // namespace
}  // namespace frontpanel::records
