#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

#include "frontpanel/controls/MeasureFunction.h"
#include "frontpanel/run/TickSource.h"
#include "frontpanel/run/TrendBuffer.h"

namespace frontpanel {
class CCounterPanelDlg;
}

namespace frontpanel::run {

// What the recording work does in a run; each may stay unset (no recording).
struct RecordHooks {
  std::function<bool()> recordOn;  // the record settings' switch
  // START, when recording is on: false when no record could be opened, so the run goes
  // on without one.
  std::function<bool()> prepareRecord;
  // Each tick's non-empty answer: false once the record has been closed by a failed
  // write, so no later tick appends to it.
  std::function<bool(const std::string&)> appendReading;
  std::function<void()> closeRecord;  // STOP of a recorded run
};

// The measurement run of the panel: START sends the set-up and starts timer 1, each tick
// queries one reading, stores it in the trend buffer, shows it and redraws the trend,
// STOP (or a failed read) ends the run. It lives as a child of the panel it serves.
//
//   seams.initAcquisition = &Measurement::AttachTo;
//   seams.startRun = &Measurement::StartRun;
//   seams.stopRun = &Measurement::StopRun;
//   ...
//   Measurement::Of(panel)->SetRecordHooks({...});
class Measurement : public QObject {
  Q_OBJECT

 public:
  explicit Measurement(CCounterPanelDlg& panel);
  ~Measurement() override;

  // The panel's initialisation step: creates the run object once, with the panel's
  // span, and maps the Read Speed and Dots notifications.
  static void AttachTo(CCounterPanelDlg& panel);
  static Measurement* Of(const CCounterPanelDlg& panel);
  static void StartRun(CCounterPanelDlg& panel);
  static void StopRun(CCounterPanelDlg& panel);

  void OnStart();
  void OnStop();
  void OnTimer();
  void OnSelchangeReadSpeed();
  void OnSelchangeDots();

  // The Current readout (1098) for an answer, repainted at once.
  void ShowCurrentReading(const std::string& answer);
  // Grid, line, Max and Min readouts, and the snapshot the picture keeps.
  void DrawTrend();

  void SetRecordHooks(RecordHooks hooks) { m_record = std::move(hooks); }
  void SetTickSource(std::unique_ptr<TickSource> ticks);
  TickSource& Ticks() const { return *m_ticks; }

  const TrendBuffer& Trend() const { return m_trend; }

  // Frozen by START for the whole run.
  controls::MeasureFunction m_runFunction = controls::MeasureFunction::Freq;
  bool m_mathOn = false;
  bool m_statsOn = false;

 private:
  void ArmTimer();
  void SetReadout(int id, const std::string& text);
  void ShowScaleReadout(int id, double value);
  void MirrorCounts();

  CCounterPanelDlg& m_panel;
  std::unique_ptr<TickSource> m_ticks;
  TrendBuffer m_trend;
  RecordHooks m_record;
  // A record prepared by START and not yet closed: only such a record is appended to and
  // closed, so a stop while idle (a failed console read) closes nothing.
  bool m_recordOpen = false;
};

}  // namespace frontpanel::run
