// The console against simulated counters through the built-in VISA library: in process,
// found by the panel's discovery, and over a TCP socket on loopback.
#include <gtest/gtest.h>

#include <QComboBox>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "sim/server/SimServer.h"
#include "tests/frontpanel/console/ConsoleTestSupport.h"
#include "visa/BuiltinLibrary.h"
#include "visa/Configuration.h"

namespace frontpanel::console {
namespace {

bool IsIdentification(const std::string& answer) { return answer.rfind("ZORVELIN,Q3850C,", 0) == 0; }

void ClickQuery(CCommandControlDlg& dialog) {
  QTest::mouseClick(dialog.Item<QAbstractButton>(IDC_QUERY), Qt::LeftButton);
}

std::string Received(const CCommandControlDlg& dialog) {
  return dialog.Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->toPlainText().toStdString();
}

TEST(ConsoleCountersTest, QueriesBothSimulatedCountersFoundByDiscovery) {
  testsupport::QtApplication();
  sys::ManualClock clock;
  visa::LibraryConfiguration configuration;
  configuration.simulatedResources = {"USB0::0x1FBB::0x0F0A::Q385000042::INSTR", "GPIB0::7::INSTR"};
  visa::BuiltinLibrary library(visa::MakeBackends(configuration, clock));
  sys::testing::RecordingPrompter prompter;
  frontpanel::testing::RecordingListView list;
  CCommandControlDlg dialog(library);
  InstrumentLink link(library, prompter, clock, list);
  link.SetConsoleTable(&dialog.Table());
  link.DiscoverInstruments();
  dialog.OnInitDialog();
  dialog.show();

  for (const int row : {0, 1}) {
    QTest::keyClick(dialog.Item<QComboBox>(IDC_CONSOLE_DEVICES), row == 0 ? Qt::Key_Up : Qt::Key_Down);
    ASSERT_EQ(dialog.GetCurSel(IDC_CONSOLE_DEVICES), row);
    ClickQuery(dialog);
    EXPECT_TRUE(IsIdentification(Received(dialog))) << row << ": " << Received(dialog);

    // A command without an answer, then its effect read back.
    dialog.Item<QLineEdit>(IDC_SEND_TEXT)->setText("CONF:PER");
    QTest::mouseClick(dialog.Item<QAbstractButton>(IDC_WRITE), Qt::LeftButton);
    dialog.Item<QLineEdit>(IDC_SEND_TEXT)->setText("CONF?");
    ClickQuery(dialog);
    EXPECT_NE(Received(dialog).find("PER"), std::string::npos) << row << ": " << Received(dialog);
    dialog.Item<QLineEdit>(IDC_SEND_TEXT)->setText("*IDN?");
  }
  EXPECT_TRUE(prompter.Prompts().empty());
}

// The simulator's TCP server on an ephemeral loopback port, its loop on a second thread.
class LoopbackServer {
 public:
  LoopbackServer() : m_server(Options(), m_clock) {
    m_openError = m_server.Open();
    if (m_openError.empty()) m_thread = std::thread([this] { m_server.Run(m_stop); });
  }
  ~LoopbackServer() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
  }
  const std::string& OpenError() const { return m_openError; }
  std::string Resource() const { return m_server.Endpoints().at(0).resourceName; }

 private:
  static sim::ServerOptions Options() {
    sim::ServerOptions options;
    options.basePort = 0;
    options.counters = 1;
    return options;
  }

  sys::RealClock m_clock;
  sim::SimServer m_server;
  std::string m_openError;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

TEST(ConsoleCountersTest, QueriesACounterOverALoopbackSocket) {
  testsupport::QtApplication();
  LoopbackServer server;
  ASSERT_EQ(server.OpenError(), "");
  ASSERT_EQ(server.Resource().rfind("TCPIP0::127.0.0.1::", 0), 0u) << server.Resource();

  sys::RealClock clock;
  visa::LibraryConfiguration configuration;
  configuration.socketResources = {server.Resource()};
  visa::BuiltinLibrary library(visa::MakeBackends(configuration, clock));
  ViSession rm = VI_NULL;
  ViSession session = VI_NULL;
  ASSERT_EQ(library.viOpenDefaultRM(&rm), VI_SUCCESS);
  ASSERT_EQ(library.viOpen(rm, server.Resource().c_str(), VI_NULL, VI_NULL, &session), VI_SUCCESS);
  // A raw socket carries no end-of-message mark: the line feed ends an answer. Only the
  // GPIB branch takes such a read (it fails on no byte, not on the read's warning), so the
  // socket counter is given a GPIB row.
  ASSERT_EQ(library.viSetAttribute(session, VI_ATTR_TERMCHAR_EN, VI_TRUE), VI_SUCCESS);

  CCommandControlDlg dialog(library);
  ConsoleDeviceTable& table = dialog.Table();
  table.m_rowCount = 1;
  table.m_rowLabels[0] = "Q3850C--TCPIP--127.0.0.1";
  table.m_rowKinds[0] = static_cast<std::int16_t>(InterfaceKind::Gpib);
  table.m_rowSessions[0] = session;
  dialog.OnInitDialog();
  dialog.show();

  ClickQuery(dialog);
  EXPECT_TRUE(IsIdentification(Received(dialog))) << Received(dialog);
  EXPECT_EQ(Received(dialog).back(), '\n');

  EXPECT_EQ(library.viClose(rm), VI_SUCCESS);
}

}  // namespace
}  // namespace frontpanel::console
