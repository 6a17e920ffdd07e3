#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <string>
#include <vector>

#include "QtTestApplication.h"
#include "frontpanel/console/CCommandControlDlg.h"
#include "frontpanel/console/ConsoleLayout.h"
#include "frontpanel/link/InstrumentLink.h"
#include "system/Clock.h"
#include "system/testing/RecordingPrompter.h"
#include "tests/frontpanel/link/LinkTestSupport.h"
#include "visa/testing/FakeLibrary.h"

namespace frontpanel::console::testing {

inline constexpr const char* kGpibCounter = "GPIB0::5::INSTR";
inline constexpr const char* kUsbCounter = "USB0::0x1FBB::0x0F0A::Q3850000001::INSTR";
inline constexpr const char* kGpibLabel = "Q3850C--GPIB--5";
inline constexpr const char* kUsbLabel = "Q3850C--USBTMC--Q3850000001";
inline constexpr const char* kGpibIdentity = "ZORVELIN,Q3850C,Q3850G000500,1.00\n";

// Makes the test program's QApplication before any widget member is constructed.
struct QtReady {
  QtReady() { testsupport::QtApplication(); }
};

// The console on the scripted VISA library, its table filled by the panel's discovery of
// one GPIB counter (row 0) and one USB counter (row 1), or of none.
struct ConsoleFixture : QtReady {
  explicit ConsoleFixture(bool withCounters = true) {
    if (withCounters) {
      fake.ExpectFind("GPIB[0-9]*::?*INSTR", {kGpibCounter});
      fake.ExpectFind("USB[0-9]*::0x1FBB::0x0F0A::?*INSTR", {kUsbCounter});
      fake.OnRead(Gpib(), kGpibIdentity);
      fake.OnRead(Usb(), "ZORVELIN,Q3850C,Q3850000001,1.00\n");
    }
    link.SetConsoleTable(&dialog.Table());
    link.DiscoverInstruments();
    dialog.OnInitDialog();
    dialog.show();
  }

  ViSession Gpib() { return fake.SessionFor(kGpibCounter); }
  ViSession Usb() { return fake.SessionFor(kUsbCounter); }

  void Click(int id) { QTest::mouseClick(dialog.Item<QAbstractButton>(id), Qt::LeftButton); }
  void TypeSendText(const std::string& text) {
    QLineEdit* sendBox = dialog.Item<QLineEdit>(IDC_SEND_TEXT);
    sendBox->clear();
    QTest::keyClicks(sendBox, QString::fromStdString(text));
  }
  std::string SendText() const { return dialog.GetDlgItemText(IDC_SEND_TEXT); }
  std::string ReceivedText() const {
    return dialog.Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->toPlainText().toStdString();
  }
  std::vector<std::string> Items(int id) const {
    std::vector<std::string> items;
    for (int i = 0; i < dialog.GetCount(id); ++i) items.push_back(dialog.GetItemText(id, i));
    return items;
  }
  // Chooses an item of a combo box with the keyboard, as a user would.
  void ChooseWithArrow(int id, Qt::Key key) { QTest::keyClick(dialog.Item<QComboBox>(id), key); }

  visa::testing::FakeLibrary fake;
  sys::testing::RecordingPrompter prompter;
  sys::ManualClock clock;
  frontpanel::testing::RecordingListView list;
  CCommandControlDlg dialog{fake};
  InstrumentLink link{fake, prompter, clock, list};
};

}  // namespace frontpanel::console::testing
