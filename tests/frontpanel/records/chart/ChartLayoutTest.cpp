// The layout of dialog 105 in each language of the shipped text file: every item inside
// the dialog, none over another, every text whole. Pictures of the dialog with a record
// drawn and the marker placed go to out/chart-record-*.png.
#include <gtest/gtest.h>

#include <QScopeGuard>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "LayoutChecks.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "tests/frontpanel/records/chart/ChartTestSupport.h"

namespace frontpanel::records {
namespace {

using charttest::Readings;
using charttest::RecordDate;

struct LanguageCase {
  const char* language;
  const char* pictureName;
  const char* name;
};

class ChartLayoutTest : public charttest::ChartDialogFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ChartLayoutTest, EveryItemFitsAndNoneOverlaps) {
  const char* language = GetParam().language;
  // The shipped text file in the case's language, for this test only.
  const std::filesystem::path oldProfile = std::exchange(g_profilePath, uitest::SourceRoot() / "data" / "CTR_TOOL.ini");
  const std::string oldLanguage = std::exchange(g_strLanguage, language);
  const auto restore = qScopeGuard([&] {
    g_profilePath = oldProfile;
    g_strLanguage = oldLanguage;
  });

  // A 10 MHz source drifting and wobbling over 600 readings, in record 10 (the longest label).
  std::vector<double> values;
  for (int i = 0; i < 600; ++i) values.push_back(10000000.0 + 0.002 * i / 600.0 + 0.0004 * std::sin(i / 15.0));
  WriteRecord(10, RecordDate(), Readings(values));
  WriteRecord(2, RecordDate() - 3.25, Readings({1.0, 2.0}));
  CChartRecordDlg& d = Open();
  Choose(1);
  ChooseRange("600", "1");
  Click(IDC_CHART_DRAW);
  ASSERT_TRUE(d.m_drawn);
  SlideTo(400);
  ASSERT_EQ(d.GetDlgItemText(IDC_CHART_POSITION), "401");

  const QPixmap shot = d.grab();  // lays the items out, as showing the dialog does
  std::vector<int> ids;
  for (const ui::ControlSpec& spec : ChartLayout()) ids.push_back(spec.id);
  uitest::ExpectItemsFitAndDoNotOverlap(d, ids, language);
  uitest::SavePicture(shot, GetParam().pictureName);
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartLayoutTest,
                         ::testing::Values(LanguageCase{"English(U.S)", "chart-record.png", "English"},
                                           LanguageCase{"Chinese(Traditional)", "chart-record-tw.png", "Traditional"},
                                           LanguageCase{"Chinese(Simplify)", "chart-record-cn.png", "Simplified"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frontpanel::records
