#include "frontpanel/run/RunSettingsReader.h"

#include "frontpanel/app/CChannelTabCtrl.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/FunctionControls.h"

namespace frontpanel::run {

namespace {

void ReadControls(const CCounterPanelDlg& panel, std::span<const controls::CatalogueControl> catalogue,
                  measure::RunSettings& settings) {
  for (const controls::CatalogueControl& control : catalogue) {
    if (panel.GetDlgItem(control.id) == nullptr) continue;
    measure::ControlState& state = settings.controls[control.id];
    state.checked = panel.IsDlgButtonChecked(control.id);
    state.item = panel.GetCurSel(control.id);
    state.text = panel.GetDlgItemText(control.id);
    state.enabled = panel.IsItemEnabled(control.id);
  }
}

}  // namespace

measure::RunSettings ReadRunSettings(const CCounterPanelDlg& panel) {
  measure::RunSettings settings;
  if (const controls::FunctionControls* functions = controls::FunctionControls::Of(panel)) {
    settings.function = functions->m_function;
  }
  ReadControls(panel, controls::FunctionPageControls(), settings);
  ReadControls(panel, controls::ChannelControls(), settings);
  settings.channelEnabled[0] = panel.ChannelTab().IsTabEnabled(0);
  settings.channelEnabled[1] = panel.ChannelTab().IsTabEnabled(1);
  return settings;
}

}  // namespace frontpanel::run
