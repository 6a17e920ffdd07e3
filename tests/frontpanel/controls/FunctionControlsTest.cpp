// The function pages and the channel controls on a real panel (offscreen): what the
// buttons, the page tabs and the combos do to the function, the pages and the channels.
#include <QCheckBox>
#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../app/PanelTestSupport.h"
#include "frontpanel/app/CChannelTabCtrl.h"
#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/controls/PageRules.h"
#include "frontpanel/res/Resource.h"
#include "ui/TabControl.h"

namespace frontpanel::controls {
namespace {

using F = MeasureFunction;

// What the user does: click a function button, pick a page or pick a combo item.
struct Action {
  // The kind decides which fields count: Click uses only id, Page and ChannelPage use only value
  // as the tab index, and Pick uses both, with value as the combo item index. A field that does
  // not apply stays 0.
  enum Kind { Click, Page, Pick, ChannelPage } kind;
  int id = 0;
  int value = 0;
};

Action ClickOn(int id) { return {Action::Click, id}; }
Action OpenPage(int page) { return {Action::Page, 0, page}; }
Action Pick(int id, int item) { return {Action::Pick, id, item}; }

// Builds an initialised panel with the real function controls attached, replays user actions on it
// and reads back what is visible. The two pointers refer to objects reached through the fixture
// and are not deleted here, so a test must not use them after this helper is gone.
class PanelWithControls {
 public:
  explicit PanelWithControls(bool running = false) {
    PanelSeams seams;
    // The seam has to be filled in before MakeInitialised, because the seams are moved into that
    // call. Without it the panel would not be given this initialiser for the function controls.
    seams.initFunctionControls = &FunctionControls::InitialisePanel;
    panel = &fixture.MakeInitialised(std::move(seams));
    // Set after initialisation, so the running state affects only the actions a test performs
    // later, not how the controls were first set up.
    panel->m_running = running;
    controls = FunctionControls::Of(*panel);
  }

  // Replays one action through the widgets rather than by calling the handlers. A Click toggles
  // the box as a mouse click would, so clicking an already checked button unchecks it first and
  // leaves the controls to react; Qt ignores click() on a disabled button.
  void Do(const Action& action) {
    switch (action.kind) {
      case Action::Click: panel->Item<QCheckBox>(action.id)->click(); break;
      case Action::Page: panel->Item<ui::TabControl>(res::IDC_FUNCTION_TAB)->setCurrentIndex(action.value); break;
      case Action::ChannelPage: panel->ChannelTab().SetActiveTab(action.value); break;
      case Action::Pick:
        // The item is selected before the SelChange notice goes out, so a handler that reads the
        // combo finds the new item and not the old one.
        panel->SelectItem(action.id, action.value);
        panel->SendNotify(action.id, ui::Notify::SelChange);
        break;
    }
  }
  bool ChannelEnabled(int index) const { return panel->ChannelTab().IsTabEnabled(index); }
  // Walks the full list of page controls and keeps the visible ones, so the result is in catalogue
  // order whatever order the controls were shown in. Expected lists compared with it must use the
  // same order.
  std::vector<int> ShownPageControls() const {
    std::vector<int> shown;
    for (int id : AllPageControls()) {
      if (panel->IsItemShown(id)) shown.push_back(id);
    }
    return shown;
  }
  // Reads the texts in index order; a combo without items gives an empty vector.
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> items;
    for (int i = 0; i < panel->GetCount(id); ++i) items.push_back(panel->GetItemText(id, i));
    return items;
  }

  testing::PanelFixture fixture;
  CCounterPanelDlg* panel = nullptr;
  FunctionControls* controls = nullptr;
};

// Pins the state before any user action. The other tests start from it and list only the actions
// that lead away from it.
TEST(FunctionControlsTest, InitialStateIsFreqOnChannelOneAtFiftyPercent) {
  PanelWithControls p;
  // Fatal on failure, since the next lines dereference the pointer.
  ASSERT_NE(p.controls, nullptr);
  EXPECT_EQ(p.controls->m_function, F::Freq);
  EXPECT_EQ(p.controls->m_prevFunction, F::Freq);
  EXPECT_EQ(p.controls->m_functionTab, 0);
  auto& tab = *p.panel->Item<ui::TabControl>(res::IDC_FUNCTION_TAB);
  // The count must hold before tabs 5 and 8 are read by index below.
  ASSERT_EQ(tab.count(), kPageCount);
  // Qt takes a single ampersand in a label as a shortcut marker, so the stored text needs two for
  // one to be displayed; tabText returns the stored form.
  EXPECT_EQ(tab.tabText(5).toStdString(), "Gate && ExtArm");
  EXPECT_EQ(tab.tabText(8).toStdString(), "Statistics");
  EXPECT_EQ(p.panel->ChannelTab().tabText(1).toStdString(), "   CH2   ");
  EXPECT_EQ(p.ShownPageControls(), (std::vector<int>{IDC_FREQ, IDC_FREQ_CHANNEL, IDC_RATIO, IDC_RATIO_CHANNELS}));
  // Three function buttons are checked at once, one on each page that has buttons. That is why
  // merely opening page 1 selects Period and opening page 3 selects Phase, while the active
  // function is still Freq.
  EXPECT_TRUE(p.panel->IsDlgButtonChecked(IDC_FREQ));
  EXPECT_TRUE(p.panel->IsDlgButtonChecked(IDC_PERIOD));
  EXPECT_TRUE(p.panel->IsDlgButtonChecked(IDC_PHASE));
  EXPECT_TRUE(p.ChannelEnabled(0));
  // Freq on channel 1 needs one input, so the other channel's tab stays disabled until a function
  // or combo choice asks for it.
  EXPECT_FALSE(p.ChannelEnabled(1));
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_FREQ), " Freq");
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_CH1_PERCENT), "50");
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_GATE_TIME), "0.1");
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_STATS_COUNT), "100");
  EXPECT_EQ(p.Items(IDC_UPPER_UNIT), (std::vector<std::string>{"uHz", "mHz", "Hz", "KHz", "MHz"}));
  // Item 2 of the five units above, so the limit starts in Hz.
  EXPECT_EQ(p.panel->GetCurSel(IDC_UPPER_UNIT), 2);
  EXPECT_EQ(p.panel->ItemRect(IDC_RATIO), QRect(200, 450, 90, 20));
  EXPECT_EQ(p.panel->ItemRect(res::IDC_FUNCTION_FRAME), QRect(47, 421, 532, 180));
  // Channel 1's set is shown in automatic level mode.
  for (int id : {IDC_CH1_LEVEL_MODE, IDC_CH1_PERCENT, IDC_PERCENT_UNIT, IDC_CH1_SLOPE, IDC_CH1_FILTER,
                 IDC_LEVEL_CAPTION, IDC_IMPEDANCE_CAPTION}) {
    EXPECT_TRUE(p.panel->IsItemShown(id)) << id;
  }
  for (int id : {IDC_CH1_LEVEL, IDC_VOLT_UNIT, IDC_CH2_LEVEL_MODE, IDC_CH2_SLOPE, IDC_CH2_PERCENT}) {
    EXPECT_FALSE(p.panel->IsItemShown(id)) << id;
  }
}

// One row of the table: the actions to replay on a fresh panel and the state expected afterwards.
// ch1 and ch2 say whether each channel's tab is enabled.
struct Scenario {
  const char* name;
  std::vector<Action> actions;
  F function;
  bool ch1;
  bool ch2;
  std::vector<int> shown;     // the function-page controls shown, in catalogue order
  std::vector<int> disabled;  // channel controls disabled
  // Selected item indexes of the CH1 and CH2 percent combos, not percentages: {8, 0} means item 8
  // on CH1 and item 0 on CH2.
  std::pair<int, int> percents;
  // Empty means that no prompt may appear. A text also means the page was refused, so the tab must
  // be back on the function's own page.
  std::string message;  // the one message shown, if any
};

TEST(FunctionControlsTest, ButtonsPagesAndCombos) {
  // The controls that belong to pages 0 to 3, shared by the rows whose final page is one of these.
  // Rows ending on a later page spell out their own list.
  const std::vector<int> page0{IDC_FREQ, IDC_FREQ_CHANNEL, IDC_RATIO, IDC_RATIO_CHANNELS};
  const std::vector<int> page1{IDC_PERIOD, IDC_PERIOD_CHANNEL, IDC_EDGE,     IDC_EDGE_SLOPE,
                               IDC_WIDTH,  IDC_WIDTH_POLARITY, IDC_INTERVAL, IDC_INTERVAL_CHANNELS};
  const std::vector<int> page2{IDC_VOLT_CAPTION, IDC_VOLT_CHANNEL,      IDC_VOLT_MODE_CAPTION,
                               IDC_VOLT_MODE,    IDC_VOLT_SHOW_CAPTION, IDC_VOLT_SHOW};
  const std::vector<int> page3{IDC_PHASE, IDC_DUTY, IDC_TOTAL};
  // Edge leaves both channel tabs enabled but locks these CH2 settings and the CH1 slope. The CH2
  // level mode and percent combo are not in the list.
  const std::vector<int> edgeDisabled{IDC_CH2_SLOPE,     IDC_CH2_SENS,   IDC_CH2_COUPLING, IDC_CH2_IMPEDANCE,
                                      IDC_CH2_ATTEN,     IDC_CH2_FILTER, IDC_CH1_SLOPE};
  // Action order matters in several rows. In "Edge with Fall" slope item 1 is picked while Period
  // is still active, and the later click on Edge applies it, giving percents {8, 0}. "Edge then
  // Rise" changes the slope with Edge already active and must end at {0, 8}. In "Duty page again"
  // the utility page leaves the function alone, and page 3 finds Duty still checked rather than
  // falling back to Phase.
  const Scenario scenarios[] = {
      {"checked Freq clicked again stays", {ClickOn(IDC_FREQ)}, F::Freq, true, false, page0, {}, {4, 4}, ""},
      {"Ratio enables both channels", {ClickOn(IDC_RATIO)}, F::Ratio, true, true, page0, {}, {4, 4}, ""},
      {"Freq on CH2", {Pick(IDC_FREQ_CHANNEL, 1)}, F::Freq, false, true, page0, {}, {4, 4}, ""},
      {"Freq on CH3 keeps the channels", {Pick(IDC_FREQ_CHANNEL, 2)}, F::Freq, true, false, page0, {}, {4, 4}, ""},
      {"channel combo ignored under Ratio",
       {ClickOn(IDC_RATIO), Pick(IDC_FREQ_CHANNEL, 1)}, F::Ratio, true, true, page0, {}, {4, 4}, ""},
      {"page 1 selects Period", {OpenPage(1)}, F::Period, true, false, page1, {}, {4, 4}, ""},
      {"Edge with Fall",
       {OpenPage(1), Pick(IDC_EDGE_SLOPE, 1), ClickOn(IDC_EDGE)}, F::Edge, true, true, page1, edgeDisabled, {8, 0}, ""},
      {"Edge then Rise",
       {OpenPage(1), ClickOn(IDC_EDGE), Pick(IDC_EDGE_SLOPE, 1), Pick(IDC_EDGE_SLOPE, 0)},
       F::Edge, true, true, page1, edgeDisabled, {0, 8}, ""},
      {"Width", {OpenPage(1), ClickOn(IDC_WIDTH)}, F::Width, true, false, page1, {IDC_CH1_SLOPE, IDC_CH2_SLOPE},
       {4, 4}, ""},
      {"unchecking the only Width undoes it", {OpenPage(1), ClickOn(IDC_WIDTH), ClickOn(IDC_WIDTH)}, F::Width, true,
       false, page1, {IDC_CH1_SLOPE, IDC_CH2_SLOPE}, {4, 4}, ""},
      {"Volt page on CH2", {OpenPage(2), Pick(IDC_VOLT_CHANNEL, 1)}, F::Volt, false, true, page2, {}, {4, 4}, ""},
      {"page 3 selects Phase", {OpenPage(3)}, F::Phase, true, true, page3, {}, {4, 4}, ""},
      {"Duty", {OpenPage(3), ClickOn(IDC_DUTY)}, F::Duty, true, false, page3, {IDC_CH1_SLOPE}, {4, 4}, ""},
      {"Duty page again", {OpenPage(3), ClickOn(IDC_DUTY), OpenPage(4), OpenPage(3)}, F::Duty, true, false, page3,
       {IDC_CH1_SLOPE}, {4, 4}, ""},
      {"utility page", {OpenPage(4)}, F::Freq, true, false, {IDC_TIMEBASE, IDC_TIMEBASE_SOURCE}, {}, {4, 4}, ""},
      {"gate page for Freq", {OpenPage(5)}, F::Freq, true, false,
       {IDC_GATE_CAPTION, IDC_GATE, IDC_GATE_TIME, IDC_GATE_TIME_UNIT}, {}, {4, 4}, ""},
      {"external gate with a stop time", {OpenPage(5), Pick(IDC_GATE, 1), Pick(IDC_STOP_SOURCE, 3)}, F::Freq, true,
       false, {IDC_GATE_CAPTION, IDC_GATE, IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_STOP_SOURCE,
       IDC_STOP_TIME, IDC_STOP_TIME_UNIT}, {}, {4, 4}, ""},
      {"digits gate", {OpenPage(5), Pick(IDC_GATE, 3)}, F::Freq, true, false,
       {IDC_GATE_CAPTION, IDC_GATE, IDC_GATE_DIGITS}, {}, {4, 4}, ""},
      {"gate page for Intval is empty", {OpenPage(1), ClickOn(IDC_INTERVAL), OpenPage(5)}, F::Interval, true, true, {},
       {}, {4, 4}, ""},
      {"arming for Width, external", {OpenPage(1), ClickOn(IDC_WIDTH), OpenPage(5), Pick(IDC_ARM, 1)}, F::Width, true,
       false, {IDC_GATE_CAPTION, IDC_ARM_SLOPE, IDC_ARM_SLOPE_CAPTION, IDC_ARM}, {IDC_CH1_SLOPE, IDC_CH2_SLOPE},
       {4, 4}, ""},
      {"total gate, external arming with a stop time",
       {OpenPage(3), ClickOn(IDC_TOTAL), OpenPage(5), Pick(IDC_TOTAL_GATE, 2), Pick(IDC_TOTAL_STOP_SOURCE, 2)},
       F::Total, true, false, {IDC_GATE_CAPTION, IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION,
       IDC_TOTAL_STOP_SOURCE, IDC_STOP_TIME, IDC_STOP_TIME_UNIT, IDC_TOTAL_GATE}, {}, {4, 4}, ""},
      {"gate page refuses Volt", {OpenPage(2), OpenPage(5)}, F::Volt, true, false, page2, {}, {4, 4},
       "Volt No Support !"},
      {"limit page refuses Volt", {OpenPage(2), OpenPage(6)}, F::Volt, true, false, page2, {}, {4, 4},
       "Limit No Support !"},
      {"math page refuses Total", {OpenPage(3), ClickOn(IDC_TOTAL), OpenPage(7)}, F::Total, true, false, page3, {},
       {4, 4}, "Math No Support !"},
      {"statistics page refuses Total", {OpenPage(3), ClickOn(IDC_TOTAL), OpenPage(8)}, F::Total, true, false, page3,
       {}, {4, 4}, "Stats No Support !"},
      {"limit page", {OpenPage(6)}, F::Freq, true, false, {IDC_UPPER_UNIT, IDC_UPPER, IDC_UPPER_LIMIT,
       IDC_LOWER_CAPTION, IDC_LOWER_LIMIT, IDC_LOWER_UNIT, IDC_ON_FAIL_CAPTION, IDC_ON_FAIL}, {}, {4, 4}, ""},
      {"statistics page", {OpenPage(8)}, F::Freq, true, false, {IDC_STATS, IDC_STATS_SHOW, IDC_STATS_COUNT_CAPTION,
       IDC_STATS_COUNT, IDC_STATS_USE_CAPTION, IDC_STATS_USE, IDC_STATS_SINGLE_CAPTION, IDC_STATS_SINGLE}, {}, {4, 4},
       ""},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    // A new panel for each row, so no checked button, combo choice or recorded prompt carries over
    // to the next one.
    PanelWithControls p;
    for (const Action& action : s.actions) p.Do(action);
    EXPECT_EQ(p.controls->m_function, s.function);
    EXPECT_EQ(p.ChannelEnabled(0), s.ch1);
    EXPECT_EQ(p.ChannelEnabled(1), s.ch2);
    // Puts the row's list into catalogue order to match ShownPageControls, so rows may name their
    // controls in whatever order reads best.
    std::vector<int> expectedShown;  // in catalogue order
    for (int id : AllPageControls()) {
      if (std::ranges::find(s.shown, id) != s.shown.end()) expectedShown.push_back(id);
    }
    EXPECT_EQ(p.ShownPageControls(), expectedShown);
    // Checks both directions: the listed controls must be disabled and the remaining conditioning
    // controls must be enabled, so a lock left over from an earlier function also fails.
    for (int id : ConditioningControls()) {
      const bool disabled = std::ranges::find(s.disabled, id) != s.disabled.end();
      EXPECT_EQ(p.panel->IsItemEnabled(id), !disabled) << id;
    }
    EXPECT_EQ(p.panel->GetCurSel(IDC_CH1_PERCENT), s.percents.first);
    EXPECT_EQ(p.panel->GetCurSel(IDC_CH2_PERCENT), s.percents.second);
    const auto& prompts = p.fixture.prompter.Prompts();
    if (s.message.empty()) {
      EXPECT_TRUE(prompts.empty());
    } else {
      // Exactly one prompt, checked fatally because prompts[0] is read next. A failure here ends
      // the whole test, so the later rows do not run.
      ASSERT_EQ(prompts.size(), 1u);
      EXPECT_EQ(prompts[0].text, s.message);
      EXPECT_EQ(prompts[0].caption, "Q3850C_AP");
      EXPECT_EQ(prompts[0].icon, sys::Icon::Error);
      // A refused page must be undone in both the stored index and the visible tab. For Volt
      // refused on page 5, both return to page 2; for Total refused on page 7, both return to page
      // 3.
      EXPECT_EQ(p.controls->m_functionTab, OwnPage(s.function));
      EXPECT_EQ(p.panel->Item<ui::TabControl>(res::IDC_FUNCTION_TAB)->currentIndex(), OwnPage(s.function));
    }
  }
}

// Runs the same page change on an idle and on a running panel. The function changes in both cases,
// but the options are cleared and the caption rewritten only when idle.
TEST(FunctionControlsTest, ChangingFunctionClearsOptionsAndSetsCaptionOnlyWhenIdle) {
  for (bool running : {false, true}) {
    SCOPED_TRACE(running);
    PanelWithControls p(running);
    for (int id : {IDC_UPPER, IDC_SCALE, IDC_STATS}) p.panel->CheckDlgButton(id, true);
    p.controls->m_mathOn = true;
    p.controls->m_statsOn = true;
    // Taken before the page change, because a running panel is expected to keep whatever caption
    // it had.
    const std::string captionBefore = p.panel->GetDlgItemText(res::IDC_FUNCTION_CAPTION);
    p.Do(OpenPage(1));
    EXPECT_EQ(p.controls->m_prevFunction, F::Freq);
    EXPECT_EQ(p.controls->m_function, F::Period);
    // The flag doubles as the expected value: everything was switched on above, so it must still
    // be on when running is true and off when it is false.
    for (int id : {IDC_UPPER, IDC_SCALE, IDC_STATS}) EXPECT_EQ(p.panel->IsDlgButtonChecked(id), running) << id;
    EXPECT_EQ(p.controls->m_mathOn, running);
    EXPECT_EQ(p.controls->m_statsOn, running);
    EXPECT_EQ(p.panel->GetDlgItemText(res::IDC_FUNCTION_CAPTION), running ? captionBefore : "( Period )");
  }
}

// One panel goes through Period and then Volt, so the unit combos have to be refilled and later
// emptied, not just filled once.
TEST(FunctionControlsTest, LimitAndOffsetUnitsFollowTheFunction) {
  PanelWithControls p;
  p.Do(OpenPage(1));
  p.Do(OpenPage(6));
  const std::vector<std::string> time{"pSec", "nSec", "uSec", "mSec", "Sec"};
  EXPECT_EQ(p.Items(IDC_UPPER_UNIT), time);
  EXPECT_EQ(p.Items(IDC_LOWER_UNIT), time);
  // Both combos select the middle entry, item 2 of the time units, as Hz was for Freq.
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_UPPER_UNIT), "uSec");
  EXPECT_EQ(p.panel->GetDlgItemText(IDC_LOWER_UNIT), "uSec");
  p.Do(OpenPage(7));
  // The middle entry is a single space, not an empty string, and it is the one selected.
  EXPECT_EQ(p.Items(IDC_OFFSET_UNIT), (std::vector<std::string>{"u", "m", " ", "K", "M"}));
  EXPECT_EQ(p.panel->GetCurSel(IDC_OFFSET_UNIT), 2);
  // Volt empties them as the limit page refuses it.
  p.Do(OpenPage(2));
  p.Do(OpenPage(6));
  // The combo held five time units a moment ago, so a count of 0 shows that they were removed.
  EXPECT_EQ(p.panel->GetCount(IDC_UPPER_UNIT), 0);
}

TEST(FunctionControlsTest, ChannelPageAndLevelMode) {
  PanelWithControls p;
  // Ratio enables both channel tabs. Under the initial Freq on channel 1 the CH2 tab is disabled
  // and could not stand for a user's choice.
  p.Do(ClickOn(IDC_RATIO));
  p.Do({Action::ChannelPage, 0, 1});
  EXPECT_TRUE(p.panel->IsItemShown(IDC_CH2_LEVEL_MODE));
  EXPECT_TRUE(p.panel->IsItemShown(IDC_CH2_PERCENT));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_CH1_LEVEL_MODE));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_CH1_PERCENT));
  // Item 1 leaves automatic mode, which swaps the percent combo and its unit for the level box and
  // the volt unit. The two unit controls are shared by the channels, so they must follow the mode
  // of the channel on view.
  p.Do(Pick(IDC_CH2_LEVEL_MODE, 1));
  EXPECT_TRUE(p.panel->IsItemShown(IDC_CH2_LEVEL));
  EXPECT_TRUE(p.panel->IsItemShown(IDC_VOLT_UNIT));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_CH2_PERCENT));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_PERCENT_UNIT));
  // Back on CH1, its own (automatic) mode decides.
  p.Do({Action::ChannelPage, 0, 0});
  EXPECT_TRUE(p.panel->IsItemShown(IDC_CH1_PERCENT));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_CH1_LEVEL));
  EXPECT_FALSE(p.panel->IsItemShown(IDC_CH2_LEVEL));
  // Freq on CH2 moves the channel area to CH2 as the CH1 item is disabled.
  p.Do(ClickOn(IDC_FREQ));
  p.Do(Pick(IDC_FREQ_CHANNEL, 1));
  EXPECT_EQ(p.panel->ChannelTab().GetCurSel(), 1);
  EXPECT_TRUE(p.panel->IsItemShown(IDC_CH2_LEVEL_MODE));
}

// Pictures of the panel with each page, for looking at; the shown controls of a page
// must not overlap one another.
TEST(FunctionControlsTest, EveryPageLaysOutWithoutOverlaps) {
  PanelWithControls p;
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  // Without the environment variable the path stays empty and no pictures are written; the layout
  // checks run either way.
  const std::filesystem::path out = root != nullptr ? std::filesystem::path(root) / "out" : std::filesystem::path();
  if (!out.empty()) std::filesystem::create_directories(out);
  // The position in the array is the page number, and the rows share one panel, so state carries
  // over. Row 5 therefore opens page 0 first to return from Phase to Freq, then picks the external
  // gate with a stop time so that its additional controls are laid out too. Pages 6 to 8 then run
  // under Freq.
  const std::vector<Action> setups[] = {
      {OpenPage(0)}, {OpenPage(1)}, {OpenPage(2)}, {OpenPage(3)}, {OpenPage(4)},
      {OpenPage(0), OpenPage(5), Pick(IDC_GATE, 1), Pick(IDC_STOP_SOURCE, 3)},
      {OpenPage(6)}, {OpenPage(7)}, {OpenPage(8)},
  };
  for (std::size_t page = 0; page < std::size(setups); ++page) {
    for (const Action& action : setups[page]) p.Do(action);
    // Also proves that the page was accepted, since a refusal would put the tab back on the
    // function's own page.
    EXPECT_EQ(p.controls->m_functionTab, static_cast<int>(page));
    const std::vector<int> shown = p.ShownPageControls();
    EXPECT_FALSE(shown.empty()) << page;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Starting at i + 1 compares each pair once and never a control with itself.
      for (std::size_t j = i + 1; j < shown.size(); ++j) {
        // QRect counts whole pixels, so neighbours may touch: a control at x 200 with width 90
        // ends at pixel 289, and one starting at 290 does not intersect it.
        EXPECT_FALSE(p.panel->ItemRect(shown[i]).intersects(p.panel->ItemRect(shown[j])))
            << "page " << page << ": " << shown[i] << " and " << shown[j];
      }
    }
    if (!out.empty()) {
      // Qt picks the image format from the file extension; page 5 becomes panel-page-5.png.
      p.panel->grab().save(QString::fromStdString((out / ("panel-page-" + std::to_string(page) + ".png")).string()));
    }
  }
}

}  // namespace
}  // namespace frontpanel::controls
