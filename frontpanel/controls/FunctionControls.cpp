/*
 * Builds the panel's function pages and channel area and keeps them in step with the chosen
 * measurement. InitialisePanel creates the controls, fills them, connects the handlers and opens
 * the first page, in that order. After that a function button or a tab change sets m_function,
 * from which the handlers derive the channels, settings, percent presets and units on offer.
 * m_prevFunction holds the function in force before the last move to a function page; a difference
 * between the two makes the limit and offset units be rebuilt. While the panel's m_running is set,
 * these handlers leave the caption alone.
 */
#include "frontpanel/controls/FunctionControls.h"

#include <QSignalBlocker>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "frontpanel/app/CChannelTabCtrl.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/ControlIds.h"
#include "frontpanel/controls/PageRules.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/res/Resource.h"
#include "system/Prompter.h"
#include "ui/TabControl.h"

namespace frontpanel::controls {

namespace {

using ui::Notify;

// Positions in the channel tab, which are also the indexes into kChannelSets.
constexpr int kFirstChannel = 0;
constexpr int kSecondChannel = 1;
constexpr int kAutoLevel = 0;

// The level mode chooses whether percent or level is shown, so those two are kept apart from the
// conditioning ids, which are shown and hidden as a block.
struct ChannelSet {
  int levelMode;
  int percent;
  int level;
  std::array<int, 6> conditioning;  // slope, sensitivity, coupling, impedance, attenuator, filter
};

constexpr std::array<ChannelSet, 2> kChannelSets{{
    {IDC_CH1_LEVEL_MODE, IDC_CH1_PERCENT, IDC_CH1_LEVEL,
     {IDC_CH1_SLOPE, IDC_CH1_SENS, IDC_CH1_COUPLING, IDC_CH1_IMPEDANCE, IDC_CH1_ATTEN, IDC_CH1_FILTER}},
    {IDC_CH2_LEVEL_MODE, IDC_CH2_PERCENT, IDC_CH2_LEVEL,
     {IDC_CH2_SLOPE, IDC_CH2_SENS, IDC_CH2_COUPLING, IDC_CH2_IMPEDANCE, IDC_CH2_ATTEN, IDC_CH2_FILTER}},
}};

// The captions of the channel area serve both channels and stay shown.
constexpr std::array kChannelCaptions{IDC_LEVEL_CAPTION, IDC_SLOPE_CAPTION, IDC_SENS_CAPTION, IDC_COUPLING_CAPTION,
                                      IDC_IMPEDANCE_CAPTION};

// A function button is created as an ordinary check box; keeping one of its group checked is the
// work of OnFunctionButton, not of the control.
ui::ControlKind KindOf(ControlType type) {
  switch (type) {
    case ControlType::FunctionButton:
    case ControlType::CheckBox: return ui::ControlKind::CheckBox;
    case ControlType::DropList: return ui::ControlKind::ComboDropList;
    case ControlType::Edit: return ui::ControlKind::Edit;
    case ControlType::Label: break;
  }
  return ui::ControlKind::Static;
}

// Keeps the order of the items, since handlers compare indexes.
std::vector<std::string> Texts(std::span<const UiString> items) {
  std::vector<std::string> texts;
  for (const UiString& item : items) texts.push_back(LoadUiText(item));
  return texts;
}

// Unit texts have no key and are copied as they stand.
std::vector<std::string> Texts(std::span<const std::string_view> items) {
  return {items.begin(), items.end()};
}

}  // namespace

// The panel is the QObject parent, so it deletes this object along with itself, and Of can find it
// as a direct child.
FunctionControls::FunctionControls(CCounterPanelDlg& panel) : QObject(&panel), m_panel(panel) {}

// Controls have to exist before they can be filled, and the handlers are connected after the
// filling so that setting starting values cannot run them. The frequency channel list starts at
// CH1, so only the first channel is opened; the last call then shows that channel's settings,
// which were created hidden.
void FunctionControls::InitialisePanel(CCounterPanelDlg& panel) {
  auto* controls = new FunctionControls(panel);  // owned by the panel
  controls->CreateControls();
  controls->FillFunctionControls();
  controls->MapHandlers();
  controls->HideFunctionPages();
  controls->ShowControls(PageControls(kFreqPage), true);
  controls->SetChannelItems(true, false);
  controls->OnSelchangeChannelTab();
}

// Gives nullptr for a panel on which InitialisePanel has not run.
FunctionControls* FunctionControls::Of(const CCounterPanelDlg& panel) {
  return panel.findChild<FunctionControls*>(QString(), Qt::FindDirectChildrenOnly);
}

void FunctionControls::CreateControls() {
  // Everything but the channel captions starts hidden: the pages and the channel area
  // show what applies.
  std::vector<ui::ControlSpec> specs;
  for (auto table : {FunctionPageControls(), ChannelControls()}) {
    for (const CatalogueControl& control : table) {
      // The caption given here is the built-in text; FillFunctionControls sets it again through
      // LoadUiText.
      specs.push_back({.kind = KindOf(control.type),
                       .id = control.id,
                       .caption = control.caption.text,
                       .x = control.position.x,
                       .y = control.position.y,
                       .width = control.position.width,
                       .height = control.position.height,
                       .flags = std::ranges::find(kChannelCaptions, control.id) == kChannelCaptions.end()
                                    ? ui::kHidden
                                    : 0U});
    }
  }
  m_panel.CreateControls(specs);
}

void FunctionControls::FillFunctionControls() {
  auto& functionTab = *m_panel.Item<ui::TabControl>(res::IDC_FUNCTION_TAB);
  {
    const QSignalBlocker quiet(functionTab);  // a first tab selects itself
    for (std::string_view label : InitialFunctionTabLabels()) functionTab.addTab(QString::fromUtf8(label));
    functionTab.SetCurSel(kFreqPage);
  }
  // Set by hand, because the blocked strip reports no selection and its handler is not connected
  // yet.
  m_functionTab = kFreqPage;

  m_panel.MoveItem(res::IDC_FUNCTION_FRAME, {kFunctionFramePosition.x, kFunctionFramePosition.y,
                                             kFunctionFramePosition.width, kFunctionFramePosition.height});
  // Function-page positions are client pixels while the channel area uses dialog units, so only
  // the function pages are placed again here.
  for (const CatalogueControl& control : FunctionPageControls()) {
    const Rect& where = control.position;
    m_panel.MoveItem(control.id, {where.x, where.y, where.width, where.height});
  }
  for (auto table : {FunctionPageControls(), ChannelControls()}) {
    for (const CatalogueControl& control : table) {
      switch (control.type) {
        case ControlType::DropList:
          m_panel.SetItems(control.id, Texts(control.items));
          m_panel.SelectItem(control.id, control.initialItem);
          break;
        case ControlType::FunctionButton:
        case ControlType::CheckBox:
          // Freq, Period and Phase start checked, one on each page that has function buttons, so
          // those pages have a function when first opened.
          m_panel.CheckDlgButton(control.id, control.initiallyChecked);
          [[fallthrough]];
        case ControlType::Edit:
        case ControlType::Label: m_panel.SetDlgItemText(control.id, LoadUiText(control.caption)); break;
      }
    }
  }

  CChannelTabCtrl& channelTab = m_panel.ChannelTab();
  {
    const QSignalBlocker quiet(channelTab);
    for (std::string_view label : InitialChannelTabLabels()) channelTab.addTab(QString::fromUtf8(label));
    channelTab.SetCurSel(kFirstChannel);
  }
  // Equal values mean that no change of function is pending: the unit lists just filled from the
  // catalogue already fit Freq.
  m_function = MeasureFunction::Freq;
  m_prevFunction = MeasureFunction::Freq;
}

void FunctionControls::MapHandlers() {
  // The id is copied into the handler, which runs long after the loop variable is gone.
  for (const FunctionButton& button : FunctionButtons()) {
    m_panel.OnNotify(button.id, Notify::Clicked, [this, id = button.id] { OnFunctionButton(id); });
  }
  m_panel.OnNotify(res::IDC_FUNCTION_TAB, Notify::SelChange, [this] { OnSelchangeFunctionTab(); });
  m_panel.OnNotify(res::IDC_CHANNEL_TAB, Notify::SelChange, [this] { OnSelchangeChannelTab(); });
  m_panel.OnNotify(IDC_FREQ_CHANNEL, Notify::SelChange, [this] { OnSelchangeChannelCombo(IDC_FREQ_CHANNEL, IDC_FREQ); });
  m_panel.OnNotify(IDC_PERIOD_CHANNEL, Notify::SelChange,
                   [this] { OnSelchangeChannelCombo(IDC_PERIOD_CHANNEL, IDC_PERIOD); });
  // 0 stands for no owning button: the volt page has none, so its channel list applies at every
  // change.
  m_panel.OnNotify(IDC_VOLT_CHANNEL, Notify::SelChange, [this] { OnSelchangeChannelCombo(IDC_VOLT_CHANNEL, 0); });
  m_panel.OnNotify(IDC_EDGE_SLOPE, Notify::SelChange, [this] { OnSelchangeEdgeSlope(); });
  m_panel.OnNotify(IDC_GATE, Notify::SelChange, [this] { OnSelchangeGate(); });
  m_panel.OnNotify(IDC_STOP_SOURCE, Notify::SelChange, [this] { OnSelchangeStopSource(IDC_STOP_SOURCE); });
  m_panel.OnNotify(IDC_ARM, Notify::SelChange, [this] { OnSelchangeArm(); });
  m_panel.OnNotify(IDC_TOTAL_GATE, Notify::SelChange, [this] { OnSelchangeTotalGate(); });
  m_panel.OnNotify(IDC_TOTAL_STOP_SOURCE, Notify::SelChange,
                   [this] { OnSelchangeStopSource(IDC_TOTAL_STOP_SOURCE); });
  m_panel.OnNotify(IDC_CH1_LEVEL_MODE, Notify::SelChange, [this] { OnSelchangeLevelMode(kFirstChannel); });
  m_panel.OnNotify(IDC_CH2_LEVEL_MODE, Notify::SelChange, [this] { OnSelchangeLevelMode(kSecondChannel); });
}

void FunctionControls::HideFunctionPages() { ShowControls(AllPageControls(), false); }

// Clears what an earlier function disabled. Callers disable the new function's exclusions
// afterwards; the other order would enable them again.
void FunctionControls::EnableChannelControls() {
  for (int id : ConditioningControls()) m_panel.EnableItem(id, true);
}

void FunctionControls::ShowControls(std::span<const int> ids, bool show) {
  for (int id : ids) m_panel.ShowItem(id, show);
}

// Runs after the box has toggled, so a checked box means a new choice. Clicking Ratio while Freq
// is checked sets m_function to Ratio, unchecks Freq, loads the percent preset and sets the
// channels and settings for Ratio. m_prevFunction stays Freq, which makes the limit page rebuild
// its units when it is opened next. An unknown id is ignored.
void FunctionControls::OnFunctionButton(int id) {
  const FunctionButton* button = FindFunctionButton(id);
  if (button == nullptr) return;
  const std::vector<int> group = ButtonGroup(button->page);
  if (!m_panel.IsDlgButtonChecked(id)) {
    // One button of a group always stays checked: unchecking the only one is undone.
    const bool otherChecked =
        std::ranges::any_of(group, [&](int other) { return other != id && m_panel.IsDlgButtonChecked(other); });
    if (!otherChecked) m_panel.CheckDlgButton(id, true);
    return;
  }
  m_function = button->function;
  for (int other : group) {
    if (other != id) m_panel.CheckDlgButton(other, false);
  }
  SetPercents(PercentPreset(m_function, m_panel.GetCurSel(IDC_EDGE_SLOPE)));
  // A button either follows its own channel list or has a fixed need: both channels, or the first
  // alone.
  switch (button->channels) {
    case ChannelItems::ByChannelCombo: ApplyChannelCombo(button->channelCombo); break;
    case ChannelItems::Both: SetChannelItems(true, true); break;
    case ChannelItems::FirstOnly: SetChannelItems(true, false); break;
  }
  EnableChannelControls();
  for (int disabled : button->disabled) m_panel.EnableItem(disabled, false);
  if (!m_panel.m_running) SetCaption();
}

// Every page is hidden first, then the new one is shown. Pages up to kOtherPage also take over the
// measurement from their checked button; the later pages only show settings and leave m_function
// and m_prevFunction as they were.
void FunctionControls::OnSelchangeFunctionTab() {
  const int page = m_panel.Item<ui::TabControl>(res::IDC_FUNCTION_TAB)->GetCurSel();
  HideFunctionPages();
  m_functionTab = page;
  const bool functionPage = page <= kOtherPage;
  if (functionPage) {
    EnableChannelControls();
    m_prevFunction = m_function;
    m_function = *PageFunction(page, [this](int id) { return m_panel.IsDlgButtonChecked(id); });
    if (m_function != m_prevFunction) {
      // Limits, scale and statistics were set up for the function before; a run in
      // progress keeps what it started with.
      if (!m_panel.m_running) {
        for (int id : {IDC_UPPER, IDC_SCALE, IDC_STATS}) m_panel.CheckDlgButton(id, false);
        m_mathOn = false;
        m_statsOn = false;
      }
      // ShowPage only disables channel tabs, so both are opened here first; otherwise a channel
      // closed for the former function would stay closed.
      SetChannelItems(true, true);
    }
  }
  ShowPage(page);
  if (m_function != m_prevFunction) {
    if (page == kFreqPage || page == kVoltPage || page == kOtherPage) {
      SetPercents(PercentPreset(MeasureFunction::Freq, 0));
    } else if (page == kTimePage) {
      SetPercents(PercentPreset(m_function, m_panel.GetCurSel(IDC_EDGE_SLOPE)));
    }
  }
  if (functionPage && !m_panel.m_running) SetCaption();
}

// Expects the pages to be hidden already. A page that does not apply to the function gives a
// message and returns to the function's own page; otherwise its controls are shown and the
// channels and settings the function cannot use are disabled.
void FunctionControls::ShowPage(int page) {
  const auto checked = [this](int id) { return m_panel.IsDlgButtonChecked(id); };
  const auto disableChannel = [this](int channel) { m_panel.ChannelTab().EnableTab(channel, false); };
  const auto disableByCombo = [&](int comboId) {
    // Item 2, CH3, and an empty selection disable neither tab.
    const int item = m_panel.GetCurSel(comboId);
    if (item == 0) disableChannel(kSecondChannel);
    if (item == 1) disableChannel(kFirstChannel);
  };
  if (const auto message = UnsupportedMessage(page, m_function)) {
    // Units are rebuilt even for a refused page, so its lists do not keep those of the former
    // function.
    if (page == kLimitPage && m_function != m_prevFunction) RebuildLimitUnits();
    if (page == kMathPage && m_function != m_prevFunction) RebuildOffsetUnits();
    m_panel.Prompter().MessageBox(std::string(*message), g_strAppTitle, sys::MB_OK | sys::MB_ICONERROR);
    SelectPage(OwnPage(m_function));
    return;
  }
  ShowControls(PageControls(page), true);
  switch (page) {
    case kFreqPage:
      // With Ratio checked instead, both channels stay open, because a ratio needs two inputs.
      if (checked(IDC_FREQ)) disableByCombo(IDC_FREQ_CHANNEL);
      break;
    case kTimePage:
      if (checked(IDC_PERIOD)) {
        disableByCombo(IDC_PERIOD_CHANNEL);
      } else if (checked(IDC_WIDTH)) {
        disableChannel(kSecondChannel);
      }
      // A separate test from the one above: Edge leaves both tabs open but disables its listed
      // settings, while Width closes channel 2 and also disables the slope of channel 1.
      if (checked(IDC_EDGE)) {
        for (int id : FindFunctionButton(IDC_EDGE)->disabled) m_panel.EnableItem(id, false);
      } else if (checked(IDC_WIDTH)) {
        m_panel.EnableItem(IDC_CH1_SLOPE, false);
      }
      break;
    case kVoltPage: disableByCombo(IDC_VOLT_CHANNEL); break;
    case kOtherPage:
      if (checked(IDC_DUTY)) {
        disableChannel(kSecondChannel);
        m_panel.EnableItem(IDC_CH1_SLOPE, false);
      } else if (checked(IDC_TOTAL)) {
        disableChannel(kSecondChannel);
      }
      break;
    case kGatePage:
      // The head depends on the function, and the tests below read which list it has just shown.
      // They rely on the earlier hiding, since a list left over from another function would choose
      // the wrong rule.
      ShowControls(GatePageHead(m_function), true);
      if (m_function == MeasureFunction::Total) {
        ApplyTotalGateRule();
      } else if (m_panel.IsItemShown(IDC_GATE)) {
        ApplyGateRule();
      } else if (m_panel.IsItemShown(IDC_ARM)) {
        OnSelchangeArm();
      }
      break;
    case kLimitPage:
      if (m_function != m_prevFunction) RebuildLimitUnits();
      break;
    case kMathPage:
      if (m_function != m_prevFunction) RebuildOffsetUnits();
      break;
    default: break;
  }
}

// Shows the page's controls directly, because they were hidden before the requested page was
// refused.
void FunctionControls::SelectPage(int page) {
  m_panel.Item<ui::TabControl>(res::IDC_FUNCTION_TAB)->SetCurSel(page);
  m_functionTab = page;
  ShowControls(PageControls(page), true);
}

// Both channels' settings lie on the same place, so both sets are hidden before one is shown. With
// no valid tab selected they stay hidden.
void FunctionControls::OnSelchangeChannelTab() {
  const int channel = m_panel.ChannelTab().GetCurSel();
  for (const ChannelSet& set : kChannelSets) {
    ShowControls(std::array{set.levelMode, set.percent, set.level}, false);
    ShowControls(set.conditioning, false);
  }
  if (channel != kFirstChannel && channel != kSecondChannel) return;
  const ChannelSet& shown = kChannelSets[static_cast<std::size_t>(channel)];
  m_panel.ShowItem(shown.levelMode, true);
  ShowControls(shown.conditioning, true);
  OnSelchangeLevelMode(channel);
}

// Auto shows the percent list with its (%) label, and any other selection shows the level edit
// with (V). The labels are shared, so a change for the channel not on show must not touch them.
void FunctionControls::OnSelchangeLevelMode(int channel) {
  if (channel != m_panel.ChannelTab().GetCurSel()) return;  // the other channel's set stays hidden
  const ChannelSet& set = kChannelSets[static_cast<std::size_t>(channel)];
  const bool automatic = m_panel.GetCurSel(set.levelMode) == kAutoLevel;
  m_panel.ShowItem(set.percent, automatic);
  m_panel.ShowItem(IDC_PERCENT_UNIT, automatic);
  m_panel.ShowItem(set.level, !automatic);
  m_panel.ShowItem(IDC_VOLT_UNIT, !automatic);
}

// A list counts only while its button is checked: changing the frequency channel during Ratio must
// not close a channel that Ratio uses.
void FunctionControls::OnSelchangeChannelCombo(int comboId, int buttonId) {
  if (buttonId == 0 || m_panel.IsDlgButtonChecked(buttonId)) ApplyChannelCombo(comboId);
}

void FunctionControls::OnSelchangeEdgeSlope() {
  if (m_panel.IsDlgButtonChecked(IDC_EDGE)) {
    SetPercents(PercentPreset(MeasureFunction::Edge, m_panel.GetCurSel(IDC_EDGE_SLOPE)));
  }
}

void FunctionControls::OnSelchangeGate() { ApplyGateRule(); }

void FunctionControls::OnSelchangeTotalGate() { ApplyTotalGateRule(); }

// The total list is Pos, Neg, Time and the other Auto, Pos, Neg, Time, so Time is item 2 or 3. The
// stop time edit and its unit show only for that item.
void FunctionControls::OnSelchangeStopSource(int comboId) {
  const int timeItem = comboId == IDC_TOTAL_STOP_SOURCE ? 2 : 3;
  const bool time = m_panel.GetCurSel(comboId) == timeItem;
  m_panel.ShowItem(IDC_STOP_TIME, time);
  m_panel.ShowItem(IDC_STOP_TIME_UNIT, time);
}

void FunctionControls::OnSelchangeArm() {
  const bool external = m_panel.GetCurSel(IDC_ARM) == 1;
  m_panel.ShowItem(IDC_ARM_SLOPE_CAPTION, external);
  m_panel.ShowItem(IDC_ARM_SLOPE, external);
}

// Hiding the whole group first removes what the former gate choice had shown; the new choice and
// the stop source then decide what returns.
void FunctionControls::ApplyGateRule() {
  ShowControls(GateControls(), false);
  ShowControls(GateControlsShown(m_panel.GetCurSel(IDC_GATE), m_panel.GetCurSel(IDC_STOP_SOURCE)), true);
}

void FunctionControls::ApplyTotalGateRule() {
  ShowControls(TotalGateControls(), false);
  ShowControls(
      TotalGateControlsShown(m_panel.GetCurSel(IDC_TOTAL_GATE), m_panel.GetCurSel(IDC_TOTAL_STOP_SOURCE)), true);
}

// With CH2 selected, a call with true and false enables CH1 first, so the selection has a tab to
// move to when CH2 is disabled.
void FunctionControls::SetChannelItems(bool first, bool second) {
  // Enable before disabling: a disabled selected item moves the selection to an enabled one.
  CChannelTabCtrl& tab = m_panel.ChannelTab();
  if (first) tab.EnableTab(kFirstChannel, true);
  if (second) tab.EnableTab(kSecondChannel, true);
  if (!first) tab.EnableTab(kFirstChannel, false);
  if (!second) tab.EnableTab(kSecondChannel, false);
}

// When ChannelsOfCombo gives no answer for the selected item, the tabs stay as they are.
void FunctionControls::ApplyChannelCombo(int comboId) {
  if (const auto channels = ChannelsOfCombo(m_panel.GetCurSel(comboId))) {
    SetChannelItems(channels->first, channels->second);
  }
}

// Takes item indexes, not percentages: 4 selects 50.
void FunctionControls::SetPercents(std::pair<int, int> items) {
  m_panel.SelectItem(IDC_CH1_PERCENT, items.first);
  m_panel.SelectItem(IDC_CH2_PERCENT, items.second);
}

// Both limits get the same list, so they start in the same unit. Item 2 is Hz for Freq, uSec for
// Period and Deg for Phase.
void FunctionControls::RebuildLimitUnits() {
  for (int id : {IDC_UPPER_UNIT, IDC_LOWER_UNIT}) {
    m_panel.SetItems(id, Texts(LimitUnits(m_function)));
    m_panel.SelectItem(id, 2);
  }
}

// The list is emptied before the test, so Volt and Total are left without units instead of keeping
// old ones. For the others item 2 is the entry without a prefix.
void FunctionControls::RebuildOffsetUnits() {
  m_panel.ResetContent(IDC_OFFSET_UNIT);
  if (m_function == MeasureFunction::Volt || m_function == MeasureFunction::Total) return;
  m_panel.SetItems(IDC_OFFSET_UNIT, Texts(OffsetUnits()));
  m_panel.SelectItem(IDC_OFFSET_UNIT, 2);
}

// Callers that can run during a measurement test m_running first, so the caption is not changed
// under a run.
void FunctionControls::SetCaption() { m_panel.SetDlgItemText(res::IDC_FUNCTION_CAPTION, CaptionText(m_function)); }

}  // namespace frontpanel::controls
