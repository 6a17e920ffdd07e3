// The catalogue and the page rules as data, without widgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/controls/PageRules.h"

namespace frontpanel::controls {
namespace {

using F = MeasureFunction;

// Collects the ids of both tables into one set, then checks that the rules name only ids found
// there. A rule with an id outside the catalogue would point at a control that the tables do not
// describe.
TEST(ControlCatalogueTest, EveryControlOnceAndEveryRuleNamesACatalogueControl) {
  std::set<int> ids;
  for (auto table : {FunctionPageControls(), ChannelControls()}) {
    for (const CatalogueControl& control : table) {
      // insert reports false for an id already present, so a repeat within one table or across the
      // two fails.
      EXPECT_TRUE(ids.insert(control.id).second) << "twice: " << control.id;
      if (control.type == ControlType::DropList) {
        // The initial item must be a valid index. A drop list without items fails as well, because
        // even 0 is not below a size of 0.
        EXPECT_LT(control.initialItem, static_cast<int>(control.items.size())) << control.id;
        EXPECT_GE(control.initialItem, 0) << control.id;
      }
    }
  }
  for (int page = 0; page < kPageCount; ++page) {
    for (int id : PageControls(page)) EXPECT_TRUE(ids.contains(id)) << page << " " << id;
  }
  for (int id : ConditioningControls()) EXPECT_TRUE(ids.contains(id)) << id;
  for (int id : GateControls()) EXPECT_TRUE(ids.contains(id)) << id;
  for (int id : TotalGateControls()) EXPECT_TRUE(ids.contains(id)) << id;
  // Labels are matched to pages by position, so both sets need one entry per page.
  EXPECT_EQ(FunctionTabLabels().size(), static_cast<std::size_t>(kPageCount));
  EXPECT_EQ(InitialFunctionTabLabels().size(), static_cast<std::size_t>(kPageCount));
}

// Compares all four edges with the frame; a control may touch the frame's edge but not cross it.
TEST(ControlCatalogueTest, FunctionPageControlsLieInsideTheFrame) {
  const Rect frame = kFunctionFramePosition;
  for (const CatalogueControl& control : FunctionPageControls()) {
    const Rect& at = control.position;
    EXPECT_GE(at.x, frame.x) << control.id;
    EXPECT_GE(at.y, frame.y) << control.id;
    EXPECT_LE(at.x + at.width, frame.x + frame.width) << control.id;
    EXPECT_LE(at.y + at.height, frame.y + frame.height) << control.id;
  }
}

// The rule receives the button state as a predicate, so it can be tested without widgets. With
// Period and Width both checked, Period wins. The frequency page answers Ratio even with nothing
// checked, the volt page needs no button, and pages without a function of their own give nullopt,
// even if Freq is checked.
TEST(PageRulesTest, PageFunctionTakesTheFirstCheckedButtonOfThePage) {
  struct Case {
    int page;
    std::vector<int> checked;
    std::optional<F> expected;
  };
  const Case cases[] = {
      {kFreqPage, {IDC_FREQ}, F::Freq},
      {kFreqPage, {IDC_RATIO}, F::Ratio},
      {kFreqPage, {}, F::Ratio},
      {kTimePage, {IDC_PERIOD, IDC_WIDTH}, F::Period},
      {kTimePage, {IDC_EDGE}, F::Edge},
      {kTimePage, {IDC_WIDTH}, F::Width},
      {kTimePage, {IDC_INTERVAL}, F::Interval},
      {kVoltPage, {}, F::Volt},
      {kOtherPage, {IDC_PHASE}, F::Phase},
      {kOtherPage, {IDC_DUTY}, F::Duty},
      {kOtherPage, {IDC_TOTAL}, F::Total},
      {kUtilityPage, {IDC_FREQ}, std::nullopt},
      {kLimitPage, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto isChecked = [&](int id) { return std::ranges::find(c.checked, id) != c.checked.end(); };
    EXPECT_EQ(PageFunction(c.page, isChecked), c.expected) << c.page;
  }
}

// The stop source counts only under the external choice, which is gate item 1 normally but item 2
// for Total. So {false, 2, 3} shows nothing and {true, 0, 2} shows just the gate time. The stop
// time appears at stop item 3 normally and at item 2 for Total.
TEST(PageRulesTest, GateControlsByGateAndStopSource) {
  struct Case {
    bool total;
    int gate;
    int stop;
    std::vector<int> shown;
  };
  const Case cases[] = {
      {false, 0, 0, {IDC_GATE_TIME, IDC_GATE_TIME_UNIT}},
      {false, 1, 0, {IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_STOP_SOURCE}},
      {false, 1, 3, {IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_STOP_SOURCE, IDC_STOP_TIME,
                     IDC_STOP_TIME_UNIT}},
      {false, 2, 3, {}},
      {false, 3, 0, {IDC_GATE_DIGITS}},
      {true, 0, 2, {IDC_GATE_TIME, IDC_GATE_TIME_UNIT}},
      {true, 1, 2, {}},
      {true, 2, 1, {IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_TOTAL_STOP_SOURCE}},
      {true, 2, 2, {IDC_START_CAPTION, IDC_START_SLOPE, IDC_STOP_CAPTION, IDC_TOTAL_STOP_SOURCE, IDC_STOP_TIME,
                    IDC_STOP_TIME_UNIT}},
  };
  for (const Case& c : cases) {
    const auto shown = c.total ? TotalGateControlsShown(c.gate, c.stop) : GateControlsShown(c.gate, c.stop);
    // Compares whole vectors, so the order in which a rule returns its controls is checked too.
    EXPECT_EQ(shown, c.shown) << c.total << " " << c.gate << " " << c.stop;
    // Whatever a rule shows, it hides first.
    const auto hidden = c.total ? TotalGateControls() : GateControls();
    // A shown control missing from the hide list would stay on screen after the gate choice
    // changes.
    for (int id : shown) EXPECT_NE(std::ranges::find(hidden, id), hidden.end()) << id;
  }
}

// nullopt means the page accepts the function. Total is accepted on the gate page yet refused on
// the limit page, so support depends on the pair and not on the function alone.
TEST(PageRulesTest, UnsupportedPagesAnswerWithTheirMessageAndTheFunctionsOwnPage) {
  struct Case {
    int page;
    F function;
    std::optional<std::string_view> message;
  };
  const Case cases[] = {
      {kGatePage, F::Volt, "Volt No Support !"},  {kGatePage, F::Total, std::nullopt},
      {kLimitPage, F::Volt, "Limit No Support !"}, {kLimitPage, F::Total, "Limit No Support !"},
      {kMathPage, F::Total, "Math No Support !"},  {kStatsPage, F::Volt, "Stats No Support !"},
      {kLimitPage, F::Freq, std::nullopt},         {kUtilityPage, F::Volt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(UnsupportedMessage(c.page, c.function), c.message) << c.page;
  EXPECT_EQ(OwnPage(F::Volt), kVoltPage);
  EXPECT_EQ(OwnPage(F::Total), kOtherPage);
}

TEST(PageRulesTest, PresetsUnitsAndCaptions) {
  // For Edge the second argument is the slope item, and changing it swaps the two combo indexes.
  // Width gives {4, 4} even for slope 1.
  EXPECT_EQ(PercentPreset(F::Edge, 0), (std::pair{0, 8}));
  EXPECT_EQ(PercentPreset(F::Edge, 1), (std::pair{8, 0}));
  EXPECT_EQ(PercentPreset(F::Width, 1), (std::pair{4, 4}));
  EXPECT_EQ(ChannelsOfCombo(0), (std::pair{true, false}));
  EXPECT_EQ(ChannelsOfCombo(1), (std::pair{false, true}));
  // The third combo item maps to neither channel, and nullopt tells the caller to leave the
  // channel tabs as they are.
  EXPECT_EQ(ChannelsOfCombo(2), std::nullopt);

  EXPECT_EQ(LimitUnits(F::Period)[2], "uSec");
  // Duty has a unit list whose middle entry is an empty text, whereas Total has no list at all.
  EXPECT_EQ(LimitUnits(F::Duty)[2], "");
  EXPECT_EQ(LimitUnits(F::Phase)[0], "uDeg");
  EXPECT_TRUE(LimitUnits(F::Total).empty());
  EXPECT_EQ(CaptionText(F::Interval), "( Intval )");
  EXPECT_EQ(CaptionText(F::Phase), "( Phase 1to2 )");
  // A value outside the enumeration still gets the brackets, with nothing between the two spaces.
  EXPECT_EQ(CaptionText(static_cast<F>(99)), "(  )");
}

}  // namespace
}  // namespace frontpanel::controls
