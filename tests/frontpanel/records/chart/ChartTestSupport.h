#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSlider>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "QtTestApplication.h"
#include "ScriptedCommonDialogs.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/records/chart/CChartRecordDlg.h"
#include "frontpanel/records/chart/ChartLayout.h"
#include "system/OleDate.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/records/RecordTestSupport.h"

namespace frontpanel::records::charttest {

// 15 December 2009, 06:08:46: shown as "09 / 12 / 15 -- 06 : 08 : 46".
inline double RecordDate() {
  return *sys::OleDateFromCalendar({.year = 2009, .month = 12, .day = 15, .hour = 6, .minute = 8, .second = 46});
}

// Readings stored a second apart from 10:00:00 on.
inline std::vector<std::pair<double, double>> Readings(const std::vector<double>& values) {
  std::vector<std::pair<double, double>> rows;
  for (std::size_t i = 0; i < values.size(); ++i) rows.emplace_back(values[i], (36000.0 + static_cast<double>(i)) / 86400.0);
  return rows;
}

inline const QColor kCyan{0, 255, 255};

// The Chart Record dialog over a temporary record folder, driven through its items as the
// user drives it: the records are written first, then the dialog is opened.
class ChartDialogFixture : public recordtest::RecordFolderFixture {
 protected:
  void SetUp() override {
    RecordFolderFixture::SetUp();
    testsupport::QtApplication();
    g_strAppTitle = "Q3850C_AP";
  }
  void TearDown() override {
    dialog.reset();
    RecordFolderFixture::TearDown();
  }

  CChartRecordDlg& Open() {
    if (!dialog) dialog = std::make_unique<CChartRecordDlg>(m_engine, prompter, dialogs);
    dialog->OnInitDialog();
    return *dialog;
  }

  void Click(int id) { dialog->Item<QAbstractButton>(id)->click(); }
  // Chooses entry `index` of the record list as a user does.
  void Choose(int index) {
    auto* combo = dialog->Item<QComboBox>(IDC_CHART_RECORDS);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
  }
  void ChooseRange(const std::string& from, const std::string& to) {
    Click(IDC_CHART_RANGE);
    dialog->SetDlgItemText(IDC_CHART_FROM, from);
    dialog->SetDlgItemText(IDC_CHART_TO, to);
  }
  QSlider& Slider() const { return *dialog->Item<QSlider>(IDC_CHART_SLIDER); }
  // Moves the slider as a drag does: the dialog hears of the move.
  void SlideTo(int position) { Slider().setSliderPosition(position); }

  QImage PictureImage() const { return dialog->Picture().pixmap().toImage(); }
  QColor Pixel(int x, int y) const { return PictureImage().pixelColor(x, y); }
  const sys::Prompt& LastPrompt() const { return prompter.Prompts().back(); }

  sys::testing::RecordingPrompter prompter;
  uitest::ScriptedCommonDialogs dialogs;
  std::unique_ptr<CChartRecordDlg> dialog;
};

}  // namespace frontpanel::records::charttest
