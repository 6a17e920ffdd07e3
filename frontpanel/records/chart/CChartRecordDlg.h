#pragma once

#include <QPixmap>

#include <cstdint>
#include <string>

#include "frontpanel/records/RecordDatabase.h"
#include "frontpanel/records/chart/ChartScale.h"
#include "system/Prompter.h"
#include "ui/CommonDialogs.h"
#include "ui/LayoutDialog.h"
#include "ui/SystemColors.h"

class QLabel;

namespace frontpanel::records {

// The Chart Record dialog, template 105: draws the readings of one stored record (all of
// them or a range of positions) as a line over bitmap 161, and lets a slider walk along
// the drawn readings, marking one on the chart and showing its position, value and the
// record's date. The panel keeps one for its life and runs it modally from "Chart Record":
//
//   CChartRecordDlg chart(engine, prompter, dialogs);
//   ... chart.DoModal(&panel);   // on each "Chart Record"
//
// Each opening starts afresh: no record chosen, nothing drawn, the line colour cyan.
// Every operation opens the record file, reads it and closes it again before it returns;
// an engine error (a damaged or locked file) shows one message box and leaves the dialog
// usable.
class CChartRecordDlg : public ui::LayoutDialog {
  Q_OBJECT

 public:
  CChartRecordDlg(RecordEngine& engine, sys::Prompter& prompter, ui::CommonDialogs& dialogs,
                  QWidget* parent = nullptr);

  // The opening: record list, texts, radio and edit states, an empty picture.
  bool OnInitDialog();
  // Opens the dialog modally over `owner` until Exit, Esc or the close box.
  int DoModal(QWidget* owner = nullptr);

  // --- handlers, mapped by resource number ---
  void OnSelectRecord();
  void OnDraw();
  void OnClear();
  void OnChangeColor();
  void OnDrawAll();
  void OnDrawRange();
  // The slider moved: marks the reading under it and shows its texts, while a chart is drawn.
  void OnSliderDraw();

  // The picture as it shows now becomes the copy every repaint comes from.
  void TakeSnapshot();
  // Paints the colour swatch and puts the kept copy back on the picture, which also takes
  // away the marker.
  void RestoreChart();

  QLabel& Picture() const;

  double m_maxValue = 0.0;  // largest reading of the last drawing
  double m_minValue = 0.0;  // smallest reading of the last drawing
  double m_scale = 1.0;     // power of ten the last drawing applied to the readings
  bool m_drawn = false;     // a chart is drawn; the marker works only while it is set
  QPixmap m_imageDC;        // the picture as last drawn or cleared; null when none
  int m_recordNumber = 0;   // record chosen in the list
  ui::Colorref m_chartColor = kCyan;
  std::string m_folder;     // record folder, resolved at the opening; empty when missing
  std::string m_fromText;   // range ends typed by the user (edits 1116, 1117)
  std::string m_toText;
  std::string m_countText;  // readings of the chosen record (static 1169)
  std::string m_indexText;  // the reading under the slider (statics 1172, 1173, 1174)
  std::string m_dateText;
  std::string m_valueText;

  static constexpr ui::Colorref kCyan = 0x00FFFF00;

 private:
  void SetCaptions();
  void ListRecords();
  // Dialog data exchange: the edits' texts into the members, the members into the items.
  void TakeTexts();
  void ShowTexts();
  void ShowPictureBackground();
  void PaintSwatch();
  void ShowEngineError(const std::string& doing, const std::string& path, const std::string& engineText);
  bool EnterFolder();
  // Ends a drawing that drew nothing: Clear usable again.
  void StopDrawing();

  RecordEngine& m_engine;
  sys::Prompter& m_prompter;
  ui::CommonDialogs& m_dialogs;

  // What the last drawing covered, so that the marker follows the line that is shown
  // whatever the radio buttons, the edits or the record list say by now.
  std::string m_drawnPath;
  ChartRange m_drawnRange;
  double m_drawnFirst = 0.0;
  run::AnisotropicMapping m_drawnMapping;
};

}  // namespace frontpanel::records
