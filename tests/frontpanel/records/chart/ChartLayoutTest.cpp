// The layout of dialog 105 in each language of the shipped text file: every item inside
// the dialog, none over another, every text whole. Pictures of the dialog with a record
// drawn and the marker placed go to out/chart-record-*.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QStyle>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/records/chart/ChartLayout.h"
#include "tests/frontpanel/records/chart/ChartTestSupport.h"

namespace frontpanel::records {
namespace {

using charttest::Readings;
using charttest::RecordDate;

std::filesystem::path SourceRoot() {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  return root != nullptr ? std::filesystem::path(root) : std::filesystem::path();
}

// The width a text needs inside its item, beyond the text itself.
int Chrome(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) return item->width() - combo->lineEdit()->width() + 4;
  if (qobject_cast<QLineEdit*>(item) != nullptr) return 6;
  if (qobject_cast<QGroupBox*>(item) != nullptr) return 16;
  if (qobject_cast<QAbstractButton*>(item) != nullptr) return item->sizeHint().width() - item->fontMetrics().horizontalAdvance(qobject_cast<QAbstractButton*>(item)->text());
  return 0;
}

QString ItemText(QWidget* item) {
  if (auto* combo = qobject_cast<QComboBox*>(item)) {
    QString longest = combo->currentText();
    for (int i = 0; i < combo->count(); ++i) {
      if (combo->itemText(i).size() > longest.size()) longest = combo->itemText(i);
    }
    return longest;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(item)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(item)) return group->title();
  if (auto* label = qobject_cast<QLabel*>(item)) return label->text();
  if (auto* edit = qobject_cast<QLineEdit*>(item)) return edit->text();
  return {};
}

struct LanguageCase {
  const char* language;
  const char* pictureName;
  const char* name;
};

class ChartLayoutTest : public charttest::ChartDialogFixture, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ChartLayoutTest, EveryItemFitsAndNoneOverlaps) {
  const char* language = GetParam().language;
  // The shipped text file in the case's language, for this test only.
  const std::filesystem::path oldProfile = std::exchange(g_profilePath, SourceRoot() / "data" / "CTR_TOOL.ini");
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
  const QRect client = d.Client()->rect();
  const QRect group = d.ItemRect(IDC_CHART_SETTING);
  std::vector<int> ids;
  for (const ui::ControlSpec& spec : ChartLayout()) ids.push_back(spec.id);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    QWidget* item = d.GetDlgItem(ids[i]);
    const QRect rect = d.ItemRect(ids[i]);
    EXPECT_TRUE(client.contains(rect)) << language << " " << ids[i];
    const QString text = ItemText(item);
    EXPECT_LE(item->fontMetrics().horizontalAdvance(text) + Chrome(item), rect.width())
        << language << " " << ids[i] << " " << text.toStdString();
    for (std::size_t j = i + 1; j < ids.size(); ++j) {
      if (ids[i] == IDC_CHART_SETTING) {
        const QRect inner = d.ItemRect(ids[j]);
        EXPECT_TRUE(!group.intersects(inner) || group.adjusted(4, 12, -4, -4).contains(inner)) << language << " " << ids[j];
        continue;
      }
      EXPECT_FALSE(rect.intersects(d.ItemRect(ids[j]))) << language << " " << ids[i] << " and " << ids[j];
    }
  }

  const std::filesystem::path out = SourceRoot() / "out";
  if (!SourceRoot().empty()) {
    std::filesystem::create_directories(out);
    shot.save(QString::fromStdString((out / GetParam().pictureName).string()));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ChartLayoutTest,
                         ::testing::Values(LanguageCase{"English(U.S)", "chart-record.png", "English"},
                                           LanguageCase{"Chinese(Traditional)", "chart-record-tw.png", "Traditional"},
                                           LanguageCase{"Chinese(Simplify)", "chart-record-cn.png", "Simplified"}),
                         [](const ::testing::TestParamInfo<LanguageCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace frontpanel::records
