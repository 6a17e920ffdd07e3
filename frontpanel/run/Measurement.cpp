#include "frontpanel/run/Measurement.h"

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/CStyledLabel.h"
#include "frontpanel/app/CTrendPicture.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/controls/ControlCatalogue.h"
#include "frontpanel/controls/FunctionControls.h"
#include "frontpanel/controls/UiText.h"
#include "frontpanel/measure/EngFormat.h"
#include "frontpanel/measure/RunSetup.h"
#include "frontpanel/res/Resource.h"
#include "frontpanel/run/RunOptions.h"
#include "frontpanel/run/RunSettingsReader.h"
#include "system/Prompter.h"

namespace frontpanel::run {

using namespace frontpanel::res;

Measurement::Measurement(CCounterPanelDlg& panel)
    : QObject(&panel), m_panel(panel), m_ticks(MakeQtTickSource()) {
  setObjectName(QStringLiteral("Measurement"));
  if (panel.m_maxPoints > 0) m_trend.SetMaxPoints(panel.m_maxPoints);
  MirrorCounts();
  panel.OnNotify(IDC_READ_SPEED, ui::Notify::SelChange, [this] { OnSelchangeReadSpeed(); });
  panel.OnNotify(IDC_DOTS, ui::Notify::SelChange, [this] { OnSelchangeDots(); });
}

Measurement::~Measurement() = default;

void Measurement::AttachTo(CCounterPanelDlg& panel) {
  if (Of(panel) == nullptr) new Measurement(panel);
}

Measurement* Measurement::Of(const CCounterPanelDlg& panel) {
  return panel.findChild<Measurement*>(QStringLiteral("Measurement"), Qt::FindDirectChildrenOnly);
}

void Measurement::StartRun(CCounterPanelDlg& panel) {
  if (Measurement* run = Of(panel)) run->OnStart();
}

void Measurement::StopRun(CCounterPanelDlg& panel) {
  if (Measurement* run = Of(panel)) run->OnStop();
}

void Measurement::SetTickSource(std::unique_ptr<TickSource> ticks) {
  if (m_ticks) m_ticks->Kill();
  m_ticks = std::move(ticks);
}

void Measurement::OnStart() {
  InstrumentLink& link = m_panel.Link();
  if (link.m_instrumentCount == 0) {
    m_panel.Prompter().MessageBox(controls::LoadUiText(1000, "No Device Connected"), g_strAppTitle,
                                  sys::MB_OK | sys::MB_ICONEXCLAMATION);
    return;
  }

  // Lock the panel; the run counts as started only once its set-up has gone out.
  CTrendPicture& picture = m_panel.TrendPicture();
  picture.SetSnapshot(QPixmap());
  picture.repaint();
  m_panel.SetRunningState(true);
  m_panel.m_running = false;

  controls::FunctionControls* functions = controls::FunctionControls::Of(m_panel);
  const measure::RunSettings settings = ReadRunSettings(m_panel);
  m_runFunction = settings.function;
  const measure::RunSetup setup = measure::BuildRunSetup(settings);
  for (const std::string& command : setup.commands) link.WriteCommand(command);
  for (const auto& [id, text] : setup.editTexts) m_panel.SetDlgItemText(id, text);
  for (const int id : setup.clearedChecks) m_panel.CheckDlgButton(id, false);
  m_mathOn = setup.mathOn;
  m_statsOn = setup.statsOn;
  if (functions != nullptr) {
    functions->m_mathOn = setup.mathOn;
    functions->m_statsOn = setup.statsOn;
  }
  if (setup.levelFailure) {
    // The commands already sent stay in effect; the counter is stopped and the panel
    // unlocked before the user reads why.
    OnStop();
    m_panel.Prompter().MessageBox(controls::LoadUiText(setup.levelFailure->key, setup.levelFailure->text),
                                  "ERROR", sys::MB_OK | sys::MB_ICONERROR);
    return;
  }

  link.WriteCommand("INIT:CONT ON");
  m_panel.m_running = true;
  const controls::MeasureFunction shown = functions != nullptr ? functions->m_function : m_runFunction;
  m_panel.SetDlgItemText(IDC_FUNCTION_CAPTION, "( " + controls::LoadUiText(controls::FunctionName(shown)) + " )");

  if (m_record.recordOn && m_record.recordOn() && m_record.prepareRecord) m_recordOpen = m_record.prepareRecord();

  m_trend.Clear();
  MirrorCounts();
  ArmTimer();
  for (const int id : {IDC_MAX_VALUE, IDC_CURRENT_VALUE, IDC_MIN_VALUE}) m_panel.SetDlgItemText(id, "0");
}

void Measurement::OnStop() {
  m_panel.Link().WriteCommand("INIT:CONT OFF");
  m_panel.SetRunningState(false);
  m_ticks->Kill();
  m_panel.m_running = false;
  if (m_recordOpen) {
    m_recordOpen = false;
    if (m_record.closeRecord) m_record.closeRecord();
  }
}

void Measurement::OnTimer() {
  m_trend.MakeRoom();
  InstrumentLink& link = m_panel.Link();
  link.WriteCommand(std::string(AcquisitionQuery(m_mathOn, m_statsOn)));
  // A failed read stops the run inside this call (and closes its record) before the
  // message shows; the tick then still stores and shows what was read.
  const std::string answer = link.ReadAnswer();
  if (!answer.empty() && m_recordOpen && m_record.appendReading) m_recordOpen = m_record.appendReading(answer);
  m_trend.StoreNewest(LeadingNumber(answer));
  MirrorCounts();
  ShowCurrentReading(answer);
  DrawTrend();
}

void Measurement::OnSelchangeReadSpeed() {
  // Idle: the next START reads the combo.
  if (m_panel.m_running) ArmTimer();
}

void Measurement::OnSelchangeDots() {
  const std::string dots = m_panel.GetDlgItemText(IDC_DOTS);
  m_trend.SetMaxPoints(DotsMaxPoints(dots));
  MirrorCounts();
  m_panel.SetDlgItemText(IDC_DOTS_END, dots);
}

void Measurement::ShowCurrentReading(const std::string& answer) {
  SetReadout(IDC_CURRENT_VALUE, measure::CurrentReadingText(answer, m_runFunction));
}

void Measurement::ArmTimer() {
  const std::int32_t period = ReadSpeedPeriodMs(m_panel.GetDlgItemText(IDC_READ_SPEED));
  m_ticks->Start(std::chrono::milliseconds(period), [this] { OnTimer(); });
}

void Measurement::SetReadout(int id, const std::string& text) {
  m_panel.SetDlgItemText(id, text);
  m_panel.Readout(id).repaint();
}

void Measurement::MirrorCounts() {
  // The panel's own members show the buffer's counts to the rest of the panel's work.
  m_panel.m_readingCount = m_trend.Count();
  m_panel.m_maxPoints = m_trend.MaxPoints();
}

}  // namespace frontpanel::run
