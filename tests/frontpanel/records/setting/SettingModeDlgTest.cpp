// The Setting Mode dialog on real widgets (off-screen) over a temporary record folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "QtTestApplication.h"
#include "ScriptedCommonDialogs.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/records/RecordLabel.h"
#include "frontpanel/records/setting/CSettingModeDlg.h"
#include "frontpanel/records/setting/ColorSwatch.h"
#include "frontpanel/records/setting/SettingModeLayout.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/records/RecordTestSupport.h"
#include "tests/frontpanel/records/setting/RecordingTestSupport.h"

namespace frontpanel::records {
namespace {

using namespace recordingtest;
namespace fs = std::filesystem;

class SettingModeDlgTest : public recordtest::RecordFolderFixture {
 protected:
  void SetUp() override {
    RecordFolderFixture::SetUp();
    UseUtc();
    m_dialog.m_deviceCount = 1;
  }

  std::vector<std::string> ListItems() const {
    std::vector<std::string> items;
    for (int i = 0; i < m_dialog.GetCount(IDC_RECORD_LIST); ++i) {
      items.push_back(m_dialog.GetItemText(IDC_RECORD_LIST, i));
    }
    return items;
  }

  // What the user does: each click or choice notifies as it would on screen.
  void CheckSave(bool on) {
    m_dialog.CheckDlgButton(IDC_SAVE, on);
    m_dialog.SendNotify(IDC_SAVE, ui::Notify::Clicked);
  }
  void ChooseRecord(int n) {
    m_dialog.SelectItem(IDC_RECORD_LIST, n - 1);
    m_dialog.SendNotify(IDC_RECORD_LIST, ui::Notify::SelChange);
  }
  void ClickOk() { m_dialog.SendNotify(IDC_SETTING_OK, ui::Notify::Clicked); }
  void Open() {
    m_dialog.show();
    m_dialog.OnInitDialog();
  }

  const bool m_qt = (testsupport::QtApplication(), true);
  sys::testing::RecordingPrompter m_prompter;
  uitest::ScriptedCommonDialogs m_commonDialogs;
  CSettingModeDlg m_dialog{m_engine, m_prompter, m_commonDialogs};
};

TEST_F(SettingModeDlgTest, ListsTheTenRecordsWithTheDatesOfThoseStored) {
  WriteRecord(1, OleAt(2009, 12, 15, 6, 8, 46), {{1.0, TimeOfDay(6, 8, 47)}});
  WriteRecord(3, OleAt(2010, 1, 2, 23, 59, 0), {});
  WriteRecord(7, std::nullopt, {});  // created, never dated

  Open();

  EXPECT_EQ(ListItems(), (std::vector<std::string>{
                             "Record 1        ( 09 / 12 / 15 -- 06 : 08 : 46 )", "Record 2",
                             "Record 3        ( 10 / 01 / 02 -- 23 : 59 : 00 )", "Record 4", "Record 5", "Record 6",
                             "Record 7", "Record 8", "Record 9", "Record 10"}));
  EXPECT_TRUE(m_prompter.Prompts().empty());
  EXPECT_EQ(m_dialog.windowTitle().toStdString(), "Setting Mode");
  const std::vector<std::pair<int, std::string>> captions{{IDC_COLOR_CAPTION, "Color Print"},
                                                          {IDC_CHANGE_COLOR, "Change Color"},
                                                          {IDC_SAVE, "Save"},
                                                          {IDC_SETTING_OK, "OK"}};
  for (const auto& [id, caption] : captions) EXPECT_EQ(m_dialog.GetDlgItemText(id), caption) << id;
  // Nothing chosen yet: the prompt stands in the list's edit field.
  EXPECT_EQ(m_dialog.GetCurSel(IDC_RECORD_LIST), -1);
  EXPECT_EQ(m_dialog.GetDlgItemText(IDC_RECORD_LIST), "Please select a record.");
}

TEST_F(SettingModeDlgTest, ARecordChosenEarlierIsShownButSaveStartsOffAndOkKeepsIt) {
  m_dialog.m_recordNumber = 4;
  m_dialog.m_recordOn = true;

  Open();
  EXPECT_EQ(m_dialog.GetCurSel(IDC_RECORD_LIST), 3);
  EXPECT_EQ(m_dialog.GetDlgItemText(IDC_RECORD_LIST), "Record 4");
  EXPECT_FALSE(m_dialog.IsItemEnabled(IDC_RECORD_LIST));
  EXPECT_FALSE(m_dialog.IsDlgButtonChecked(IDC_SAVE));
  EXPECT_TRUE(m_dialog.IsItemEnabled(IDC_SAVE));

  ClickOk();
  EXPECT_FALSE(m_dialog.isVisible());
  EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(m_dialog.m_recordOn);
  EXPECT_EQ(m_dialog.m_recordNumber, 4);
}

TEST_F(SettingModeDlgTest, SaveWithARecordAndOkSwitchesRecordingOn) {
  Open();
  CheckSave(true);
  EXPECT_TRUE(m_dialog.IsItemEnabled(IDC_RECORD_LIST));
  ChooseRecord(2);
  EXPECT_EQ(m_dialog.m_recordNumber, 2);
  CheckSave(false);
  EXPECT_FALSE(m_dialog.IsItemEnabled(IDC_RECORD_LIST));
  EXPECT_FALSE(m_dialog.m_recordOn);
  CheckSave(true);

  ClickOk();
  EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(m_dialog.m_recordOn);
  EXPECT_EQ(m_dialog.m_recordNumber, 2);
  EXPECT_TRUE(m_prompter.Prompts().empty());
}

TEST_F(SettingModeDlgTest, OkWithSaveButNoRecordWarnsAndStaysOpen) {
  Open();
  CheckSave(true);

  ClickOk();
  ASSERT_EQ(m_prompter.Prompts().size(), 1u);
  EXPECT_EQ(m_prompter.Prompts()[0].text, "Please select a record.");
  EXPECT_EQ(m_prompter.Prompts()[0].caption, "Q3850C_AP");
  EXPECT_EQ(m_prompter.Prompts()[0].icon, sys::Icon::Warning);
  EXPECT_TRUE(m_dialog.isVisible());
  EXPECT_EQ(m_dialog.m_recordNumber, 0);

  // Closed with Esc instead, Save still decides: recording on, no record chosen. The
  // run then refuses to record into record 0 and says so.
  m_dialog.reject();
  EXPECT_TRUE(m_dialog.m_recordOn);
  EXPECT_EQ(m_dialog.m_recordNumber, 0);
}

TEST_F(SettingModeDlgTest, EscOrTheCloseBoxTakeTheSaveStateAsOkDoes) {
  m_dialog.m_recordNumber = 6;
  Open();
  CheckSave(true);
  m_dialog.close();  // the close box
  EXPECT_TRUE(m_dialog.m_recordOn);
  EXPECT_EQ(m_dialog.m_recordNumber, 6);

  Open();  // Save starts off again, and leaving it off switches recording off
  EXPECT_FALSE(m_dialog.IsDlgButtonChecked(IDC_SAVE));
  m_dialog.reject();
  EXPECT_FALSE(m_dialog.m_recordOn);
}

TEST_F(SettingModeDlgTest, WithoutAnInstrumentSaveIsNotOffered) {
  m_dialog.m_deviceCount = 0;
  Open();
  EXPECT_FALSE(m_dialog.IsItemEnabled(IDC_SAVE));
  EXPECT_EQ(m_dialog.GetCount(IDC_RECORD_LIST), 10);
}

TEST_F(SettingModeDlgTest, AMissingRecordFolderLeavesTheListEmpty) {
  fs::remove(m_folder);
  Open();

  ASSERT_EQ(m_prompter.Prompts().size(), 1u);
  EXPECT_EQ(m_prompter.Prompts()[0].text, "Database working folder not found.");
  EXPECT_EQ(m_prompter.Prompts()[0].caption, "Database check");
  EXPECT_EQ(m_dialog.GetCount(IDC_RECORD_LIST), 0);
  EXPECT_TRUE(m_dialog.IsItemEnabled(IDC_SAVE));  // an instrument is there

  CheckSave(true);
  ClickOk();
  ASSERT_EQ(m_prompter.Prompts().size(), 2u);
  EXPECT_EQ(m_prompter.Prompts()[1].text, "Please select a record.");
  EXPECT_TRUE(m_dialog.isVisible());
}

TEST_F(SettingModeDlgTest, AnUnreadableFileIsListedWithoutDateAndNamedOnce) {
  WriteRecord(2, OleAt(2009, 12, 15, 6, 8, 46), {});
  std::ofstream(RecordPath(5)) << std::string(3000, '?');
  std::ofstream(RecordPath(8)) << "not a database";

  Open();

  EXPECT_EQ(m_dialog.GetItemText(IDC_RECORD_LIST, 1), "Record 2        ( 09 / 12 / 15 -- 06 : 08 : 46 )");
  EXPECT_EQ(m_dialog.GetItemText(IDC_RECORD_LIST, 4), "Record 5");
  EXPECT_EQ(m_dialog.GetItemText(IDC_RECORD_LIST, 7), "Record 8");
  ASSERT_EQ(m_prompter.Prompts().size(), 1u);
  const sys::Prompt& prompt = m_prompter.Prompts()[0];
  EXPECT_EQ(prompt.icon, sys::Icon::Error);
  EXPECT_NE(prompt.text.find(RecordPath(5)), std::string::npos) << prompt.text;
  EXPECT_NE(prompt.text.find(RecordPath(8)), std::string::npos) << prompt.text;
  EXPECT_EQ(prompt.text.find(RecordPath(2)), std::string::npos) << prompt.text;
}

TEST_F(SettingModeDlgTest, ChangeColorPaintsTheSwatchAndCancelKeepsTheColour) {
  m_dialog.m_printColor = 0xFF0000;
  Open();
  auto* swatch = dynamic_cast<ColorSwatch*>(m_dialog.GetDlgItem(IDC_COLOR_SWATCH));
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->Color(), QColor(0, 0, 255));

  m_commonDialogs.colors.push_back(0x0080FF);  // COLORREF: red 255, green 128, blue 0
  m_dialog.SendNotify(IDC_CHANGE_COLOR, ui::Notify::Clicked);
  m_dialog.SendNotify(IDC_CHANGE_COLOR, ui::Notify::Clicked);  // cancelled

  EXPECT_EQ(m_commonDialogs.colorDialogs, 2);
  EXPECT_EQ(m_dialog.m_printColor, 0x0080FFu);
  const QImage shown = swatch->grab().toImage();
  EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(255, 128, 0));
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(0, 0, 0));  // the frame
}

// Every item inside the dialog, none over another, and every caption and the longest
// record label fitting their items, in each of the three languages. The pictures go to
// out/ for a look: records 1 and 3 stored, record 3 chosen, an orange line colour.
TEST_F(SettingModeDlgTest, NothingIsCutOrOverlapsInAnyLanguage) {
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const fs::path out = fs::path(root) / "out";
  fs::create_directories(out);
  WriteRecord(1, OleAt(2009, 12, 15, 6, 8, 46), {{1.0, TimeOfDay(6, 8, 47)}});
  WriteRecord(3, OleAt(2009, 12, 16, 13, 2, 9), {{2.0, TimeOfDay(13, 2, 10)}});
  m_dialog.m_recordNumber = 3;
  m_dialog.m_printColor = 0x0080FF;
  const std::string longestLabel =
      RecordLabel(10, OleAt(2009, 12, 15, 6, 8, 46), LabelStyle::Settings);
  const fs::path oldProfile = std::exchange(g_profilePath, fs::path(root) / "data" / "CTR_TOOL.ini");
  const std::vector<std::pair<const char*, const char*>> languages{
      {kLanguageEnglish, "setting-mode.png"},
      {kLanguageTraditional, "setting-mode-zh-tw.png"},
      {kLanguageSimplified, "setting-mode-zh-cn.png"}};
  for (const auto& [language, picture] : languages) {
    SCOPED_TRACE(language);
    const std::string oldLanguage = std::exchange(g_strLanguage, language);
    Open();
    g_strLanguage = oldLanguage;
    CheckSave(true);

    const QRect client = m_dialog.Client()->rect();
    const QList<QWidget*> items = m_dialog.Client()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(items.size(), 8);
    for (qsizetype i = 0; i < items.size(); ++i) {
      EXPECT_TRUE(client.contains(items[i]->geometry())) << items[i]->metaObject()->className();
      for (qsizetype j = i + 1; j < items.size(); ++j) {
        EXPECT_FALSE(items[i]->geometry().intersects(items[j]->geometry()))
            << items[i]->metaObject()->className() << " / " << items[j]->metaObject()->className();
      }
      if (auto* label = qobject_cast<QLabel*>(items[i]); label != nullptr && label->pixmap().isNull()) {
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
      }
      if (auto* button = qobject_cast<QAbstractButton*>(items[i])) {
        EXPECT_LE(button->sizeHint().width(), button->width()) << button->text().toStdString();
      }
    }
    // The edit field shows the longest label whole, beside the drop button.
    auto* list = m_dialog.Item<QComboBox>(IDC_RECORD_LIST);
    EXPECT_LE(list->fontMetrics().horizontalAdvance(QString::fromStdString(longestLabel)) + 30, list->width());
    EXPECT_EQ(m_dialog.GetDlgItemText(IDC_RECORD_LIST), "Record 3        ( 09 / 12 / 16 -- 13 : 02 : 09 )");

    const QImage shown = m_dialog.grab().toImage();
    const QRect swatch = m_dialog.GetDlgItem(IDC_COLOR_SWATCH)->geometry().translated(m_dialog.Client()->pos());
    EXPECT_EQ(shown.pixelColor(swatch.center()), QColor(255, 128, 0));
    shown.save(QString::fromStdString((out / picture).string()));
  }
  // The list dropped down: all ten records, those stored with their dates.
  auto* list = m_dialog.Item<QComboBox>(IDC_RECORD_LIST);
  list->showPopup();
  QWidget* popup = list->view()->window();
  EXPECT_TRUE(popup->isVisible());
  popup->grab().save(QString::fromStdString((out / "setting-mode-list.png").string()));
  list->hidePopup();
  g_profilePath = oldProfile;
}

}  // namespace
}  // namespace frontpanel::records
