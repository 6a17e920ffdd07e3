#pragma once

#include <cstdint>

#include "frontpanel/records/RecordDatabase.h"
#include "system/Prompter.h"
#include "ui/CommonDialogs.h"
#include "ui/LayoutDialog.h"
#include "ui/SystemColors.h"

namespace frontpanel::records {

class ColorSwatch;

// The Setting Mode dialog, template 103: whether the next runs are recorded and in which
// of the ten records, and the colour of the trend line. The panel keeps one for its life
// and runs it modally from "Setting Mode"; the members below are what it hands back.
//
//   settingDlg.m_printColor = panel.m_traceColor;
//   settingDlg.DoModal(&panel);
//   panel.m_traceColor = settingDlg.m_printColor;   // whatever way it was closed
//
// Save starts unchecked at every opening, so recording must be switched on again at
// every visit; however the dialog closes, m_recordOn follows Save.
class CSettingModeDlg : public ui::LayoutDialog {
  Q_OBJECT

 public:
  CSettingModeDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                  QWidget* parent = nullptr);

  // The opening: swatch, the list of the ten records, texts, Save and the selection.
  bool OnInitDialog();
  // Opens the dialog modally over `owner` until OK, Esc or the close box.
  int DoModal(QWidget* owner = nullptr);

  // --- handlers, mapped by resource number ---
  void OnChangeColor();
  void OnSave();
  void OnSelchangeRecord();
  void OnOK();

  // 1 to 10, 0 when none has been chosen.
  std::int32_t m_recordNumber = 0;
  // The instruments of the last discovery: Save is offered only when there is one.
  std::int32_t m_deviceCount = 0;
  bool m_recordOn = false;
  ui::Colorref m_printColor = 0xFF0000;  // pure blue

 protected:
  // Every way of closing ends here: OK, Esc and the close box.
  void done(int result) override;

 private:
  void FillRecordList();
  void SetCaptions();
  void PaintSwatch();

  RecordEngine& m_engine;
  sys::Prompter& m_prompter;
  ui::CommonDialogs& m_dialogs;
  ColorSwatch* m_swatch = nullptr;
};

}  // namespace frontpanel::records
