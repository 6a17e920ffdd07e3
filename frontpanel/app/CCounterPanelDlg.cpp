#include "frontpanel/app/CCounterPanelDlg.h"

#include <QAction>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBar>

#include "frontpanel/app/CChannelTabCtrl.h"
#include "frontpanel/app/CStyledLabel.h"
#include "frontpanel/app/CTrendPicture.h"
#include "frontpanel/app/DeviceListBox.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/res/Bitmaps.h"
#include "frontpanel/res/PanelLayout.h"
#include "frontpanel/res/PanelMenu.h"
#include "frontpanel/res/Resource.h"
#include "system/FileSystem.h"
#include "system/Locale.h"
#include "system/SpecialFolders.h"
#include "ui/WaitCursor.h"

namespace frontpanel {

using namespace frontpanel::res;

namespace {

QWidget* MakeCustomItem(const ui::ControlSpec& spec, QWidget* parent) {
  switch (spec.resource) {
    case kStyledLabelClass: {
      auto* label = new CStyledLabel(parent);
      label->setText(QString::fromUtf8(spec.caption.data(), static_cast<qsizetype>(spec.caption.size())));
      return label;
    }
    case kChannelTabClass: return new CChannelTabCtrl(parent);
    case kTrendPictureClass: return new CTrendPicture(parent);
    default: return nullptr;
  }
}

constexpr const char* kLostLanguageFile =
    "You lost the important file: CTR_TOOL.ini , Please reinstall.\n the application. Otherwise, the "
    "application can't support other \nlanguages except English.";

}  // namespace

CCounterPanelDlg::CCounterPanelDlg(visa::Library& library, sys::Prompter& prompter, sys::Clock& clock,
                                   const sys::Environment& environment, PanelSeams seams, QWidget* parent)
    : ui::LayoutDialog(kPanelFont, kPanelWidthDlu, kPanelHeightDlu, parent),
      m_library(library),
      m_prompter(prompter),
      m_clock(clock),
      m_environment(environment),
      m_seams(std::move(seams)),
      m_hIcon(ProgramIcon()) {
  setWindowTitle(QString::fromUtf8(kPanelCaption.data(), static_cast<qsizetype>(kPanelCaption.size())));
  // Popup with caption, system menu and minimise box; no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // The framework's part of the initialisation: the items of the template and the menu.
  CreateControls(PanelLayout(), ui::ControlFactory{MakeCustomItem, LoadBitmap});
  m_menuBar = LoadPanelMenu(this, m_menuCommands);
  SetMenuBar(m_menuBar);
  m_deviceList = std::make_unique<DeviceListBox>(*Item<QListWidget>(IDC_DEVICE_LIST));
  m_link = std::make_unique<InstrumentLink>(m_library, m_prompter, m_clock, *m_deviceList);
  RouteCommands();
}

CCounterPanelDlg::~CCounterPanelDlg() {
  // The window is going: the instruments return to local control first; the link then
  // closes its sessions as it is destroyed.
  if (m_initialised) m_link->ReleaseInstruments();
}

bool CCounterPanelDlg::OnInitDialog() {
  // The system menu's About item lives in the panel's context menu (see contextMenuEvent).
  setWindowIcon(m_hIcon);
  CreateToolBar();
  // Idle state's exceptions to the resources: nothing runs yet.
  SetRunningState(false);

  m_link->m_ioTimeoutMs = InstrumentLink::kDefaultIoTimeoutMs;
  g_strAppTitle = "Q3850C_AP";
  m_link->SetMessageCaption(g_strAppTitle);
  m_link->SetConsoleTable(m_seams.consoleTable);
  m_link->SetDeviceCountTarget(m_seams.deviceCount);
  m_link->SetStopAcquisition([this] { OnStop(); });
  m_link->DiscoverInstruments();
  m_initialised = true;

  // Trend graph defaults: the division steps as their reciprocals, step "1" chosen.
  const auto steps = DivisionSteps();
  for (std::size_t i = 0; i < m_divisionTable.size(); ++i) m_divisionTable[i] = 1.0 / steps[i];
  SelectItem(IDC_DIVISION, 25);
  m_division = 1.0;

  // Acquisition defaults: 100 ms, 100 dots.
  SelectItem(IDC_READ_SPEED, 0);
  SelectItem(IDC_DOTS, 1);

  RunSeam(m_seams.initFunctionControls);
  ChannelTab().EnableTab(1, false);  // the second channel starts disabled
  ChannelTab().SetOwnerDraw(true);

  for (int id : {IDC_CURRENT_VALUE, IDC_MAX_VALUE, IDC_MIN_VALUE}) {
    Readout(id).SetLabelFont("Verdana", 17, 0x808000, 0x41);  // bold, left, dark cyan
  }

  m_running = false;
  CheckDlgButton(IDC_AUTO_SCALE, true);
  RunSeam(m_seams.initRecordSettings);

  CheckLanguageFile();
  g_strLanguage = LanguageFromLcid(sys::GetSystemDefaultLCID(m_environment));
  if (m_seams.applyLanguage) m_seams.applyLanguage(*this, std::string(g_strLanguage));

  m_maxPoints = 101;
  SetDlgItemText(IDC_DOTS_END, std::to_string(100));
  m_traceColor = 0xFF0000;
  RunSeam(m_seams.initAcquisition);
  return true;
}

int CCounterPanelDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CCounterPanelDlg::CreateToolBar() {
  if (m_toolBar != nullptr) return;
  m_toolBar = LoadPanelToolBar(Client(), m_toolBarCommands);
  m_toolBar->setGeometry(0, 0, Client()->width(), m_toolBar->sizeHint().height());
  m_toolBar->raise();
  m_toolBar->show();
  for (const auto& [command, action] : m_toolBarCommands) {
    connect(action, &QAction::triggered, this, [this, id = command] { OnCommand(id); });
  }
}

void CCounterPanelDlg::RouteCommands() {
  for (const auto& [command, action] : m_menuCommands) {
    connect(action, &QAction::triggered, this, [this, id = command] { OnCommand(id); });
  }
  OnNotify(IDC_DEVICE_LIST, ui::Notify::SelChange, [this] { OnSelchangeDeviceList(); });
}

void CCounterPanelDlg::CheckLanguageFile() {
  const std::string profile = sys::GetWindowsDirectory(m_environment) + "\\CTR_TOOL.ini";
  const sys::FileAttributesResult found = sys::GetFileAttributes(sys::NativePath(profile));
  if (found.attributes == sys::INVALID_FILE_ATTRIBUTES && found.error == sys::ERROR_FILE_NOT_FOUND) {
    m_prompter.MessageBox(kLostLanguageFile, "Error", sys::MB_OK | sys::MB_ICONERROR);
  }
}

void CCounterPanelDlg::RunSeam(const std::function<void(CCounterPanelDlg&)>& seam) {
  if (seam) seam(*this);
}

CChannelTabCtrl& CCounterPanelDlg::ChannelTab() const { return *Item<CChannelTabCtrl>(IDC_CHANNEL_TAB); }
CTrendPicture& CCounterPanelDlg::TrendPicture() const { return *Item<CTrendPicture>(IDC_GRAPH); }
CStyledLabel& CCounterPanelDlg::Readout(int id) const { return *Item<CStyledLabel>(id); }

void CCounterPanelDlg::keyPressEvent(QKeyEvent* event) {
  // Enter is the panel's OK: it closes the panel and so ends the program, as Esc does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  ui::LayoutDialog::keyPressEvent(event);
}

}  // namespace frontpanel
