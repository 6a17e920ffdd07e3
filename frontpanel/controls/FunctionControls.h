#pragma once

#include <QObject>

#include <cstdint>
#include <span>
#include <utility>

#include "frontpanel/controls/MeasureFunction.h"

namespace frontpanel {
class CCounterPanelDlg;
}

namespace frontpanel::controls {

// The function pages and the channel controls of the panel: creates and fills them, keeps
// the chosen measurement function and applies the rules that show, hide, enable and
// disable them as the user works. It lives as a child of the panel, which it serves.
//
//   seams.initFunctionControls = &FunctionControls::InitialisePanel;
//   ...
//   FunctionControls* controls = FunctionControls::Of(panel);
class FunctionControls : public QObject {
  Q_OBJECT

 public:
  explicit FunctionControls(CCounterPanelDlg& panel);

  // The panel's initialisation step: creates the controls, fills them, hides the pages
  // and shows page 0 with the channel area on CH1.
  static void InitialisePanel(CCounterPanelDlg& panel);
  static FunctionControls* Of(const CCounterPanelDlg& panel);

  void FillFunctionControls();
  void HideFunctionPages();
  void EnableChannelControls();

  // --- notification handlers ---
  void OnFunctionButton(int id);
  void OnSelchangeFunctionTab();
  void OnSelchangeChannelTab();
  void OnSelchangeChannelCombo(int comboId, int buttonId);  // 1011, 1015 (0: unconditional, 1023)
  void OnSelchangeEdgeSlope();
  void OnSelchangeGate();
  void OnSelchangeTotalGate();
  void OnSelchangeStopSource(int comboId);  // 1039 or 1105
  void OnSelchangeArm();
  void OnSelchangeLevelMode(int channel);   // 0 or 1

  MeasureFunction m_function = MeasureFunction::Freq;
  MeasureFunction m_prevFunction = MeasureFunction::Freq;
  std::int32_t m_functionTab = 0;
  bool m_mathOn = false;
  bool m_statsOn = false;

 private:
  void CreateControls();
  void MapHandlers();
  void ShowControls(std::span<const int> ids, bool show);
  void ShowPage(int page);
  void SelectPage(int page);
  void SetChannelItems(bool first, bool second);
  void ApplyChannelCombo(int comboId);
  void SetPercents(std::pair<int, int> items);
  void ApplyGateRule();
  void ApplyTotalGateRule();
  void RebuildLimitUnits();
  void RebuildOffsetUnits();
  void SetCaption();

  CCounterPanelDlg& m_panel;
};

}  // namespace frontpanel::controls
