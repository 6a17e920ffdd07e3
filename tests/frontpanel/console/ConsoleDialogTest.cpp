// The console dialog on real widgets (off-screen), driven by clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/app/Globals.h"
#include "frontpanel/res/Resource.h"
#include "tests/frontpanel/app/PanelTestSupport.h"
#include "tests/frontpanel/console/ConsoleTestSupport.h"

namespace frontpanel::console {
namespace {

using testing::ConsoleFixture;

// The items that need a counter, enabled or disabled together. IDC_EXIT is left out because it has
// to work without one.
constexpr std::array kInstrumentItems{IDC_CONSOLE_DEVICES, IDC_SEND_TEXT, IDC_RECEIVED_TEXT,
                                      IDC_QUERY,           IDC_WRITE,     IDC_READ};

// The rows follow the order of discovery, GPIB before USB, so the first choice is the GPIB counter
// and its session is already selected in the console before any click.
TEST(ConsoleOpeningTest, ListsTheDiscoveredCountersAndChoosesTheFirst) {
  ConsoleFixture f;

  EXPECT_EQ(f.Items(IDC_CONSOLE_DEVICES), (std::vector<std::string>{testing::kGpibLabel, testing::kUsbLabel}));
  EXPECT_EQ(f.dialog.GetCurSel(IDC_CONSOLE_DEVICES), 0);
  EXPECT_EQ(f.dialog.Console().m_session, f.Gpib());
  for (const int id : kInstrumentItems) EXPECT_TRUE(f.dialog.IsItemEnabled(id)) << id;
  EXPECT_EQ(f.SendText(), "*IDN?");
  EXPECT_EQ(f.ReceivedText(), "");
  EXPECT_FALSE(f.dialog.IsItemShown(IDC_HISTORY_LIST));
  EXPECT_EQ(f.dialog.GetCount(IDC_HISTORY_LIST), 0);

  EXPECT_EQ(f.dialog.windowTitle().toStdString(), "Command Control");
  const std::vector<std::pair<int, std::string>> captions{
      {IDC_SEND_CAPTION, "Send String :"}, {IDC_RECEIVED_CAPTION, "String Received :"},
      {IDC_QUERY, "Query"}, {IDC_WRITE, "Write"}, {IDC_READ, "Read"}, {IDC_EXIT, "Exit"}};
  for (const auto& [id, caption] : captions) EXPECT_EQ(f.dialog.GetDlgItemText(id), caption) << id;
}

TEST(ConsoleOpeningTest, WithoutCountersOnlyExitWorks) {
  ConsoleFixture f(false);

  EXPECT_EQ(f.dialog.GetDlgItemText(IDC_CONSOLE_DEVICES), "No Device Connected");
  // The message is only the text displayed by the box. It is no entry, so it can't be chosen as a
  // device.
  EXPECT_EQ(f.dialog.GetCount(IDC_CONSOLE_DEVICES), 0);
  for (const int id : kInstrumentItems) EXPECT_FALSE(f.dialog.IsItemEnabled(id)) << id;
  EXPECT_TRUE(f.dialog.IsItemEnabled(IDC_EXIT));

  f.dialog.hide();
  // DoModal blocks until the dialog closes, so the click has to be queued beforehand. The zero
  // timer fires once the dialog's own event loop is running.
  QTimer::singleShot(0, &f.dialog, [&f] { f.Click(IDC_EXIT); });
  EXPECT_EQ(f.dialog.DoModal(), QDialog::Rejected);
  EXPECT_TRUE(f.fake.CallsTo("viWrite").empty());
}

TEST(ConsoleOpeningTest, TextsComeFromTheLanguageFileInTheCurrentLanguage) {
  // The test needs this variable to point at the source tree, because it reads the shipped
  // language file. The check comes before the globals are changed, so leaving early here does not
  // disturb other tests.
  const char* root = std::getenv("Q3850C_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  const std::filesystem::path shipped = std::filesystem::path(root) / "data" / "CTR_TOOL.ini";
  // Both globals are swapped only while the fixture is built and put back straight afterwards,
  // before any check. The dialog must therefore have taken its texts by then, and later tests find
  // the old values again.
  const std::filesystem::path oldProfile = std::exchange(g_profilePath, shipped);
  const std::string oldLanguage = std::exchange(g_strLanguage, "Chinese(Traditional)");
  ConsoleFixture f(false);
  g_profilePath = oldProfile;
  g_strLanguage = oldLanguage;

  EXPECT_EQ(f.dialog.windowTitle().toStdString(), "指令控制");
  EXPECT_EQ(f.dialog.GetDlgItemText(IDC_CONSOLE_DEVICES), "未連接任何裝置");
  const std::vector<std::pair<int, std::string>> captions{
      {IDC_SEND_CAPTION, "傳送字串："}, {IDC_RECEIVED_CAPTION, "接收字串："}, {IDC_QUERY, "查詢"},
      {IDC_WRITE, "寫入"},             {IDC_READ, "讀取"},                {IDC_EXIT, "離開"}};
  for (const auto& [id, caption] : captions) EXPECT_EQ(f.dialog.GetDlgItemText(id), caption) << id;
}

TEST(ConsoleQueryTest, QuerySendsTheTextWithALineFeedAndShowsTheAnswer) {
  ConsoleFixture f;
  // Building the fixture may already have written to the counters, so the test counts from here.
  const std::size_t writes = f.fake.CallsTo("viWrite").size();
  f.fake.OnRead(f.Gpib(), testing::kGpibIdentity);

  f.Click(IDC_QUERY);

  const std::vector<visa::testing::Call> sent = f.fake.CallsTo("viWrite");
  ASSERT_EQ(sent.size(), writes + 1);
  EXPECT_EQ(sent.back().object, f.Gpib());
  EXPECT_EQ(sent.back().text, "*IDN?\n");
  EXPECT_EQ(sent.back().count, 6u);
  EXPECT_EQ(f.ReceivedText(), testing::kGpibIdentity);
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), std::vector<std::string>{"*IDN?"});
  EXPECT_TRUE(f.dialog.IsItemShown(IDC_HISTORY_LIST));
  EXPECT_TRUE(f.prompter.Prompts().empty());

  // The second counter, chosen in the list, answers on its own session.
  f.ChooseWithArrow(IDC_CONSOLE_DEVICES, Qt::Key_Down);
  ASSERT_EQ(f.dialog.GetCurSel(IDC_CONSOLE_DEVICES), 1);
  f.TypeSendText("MEAS:FREQ?");
  f.fake.OnRead(f.Usb(), "+1.00000000012E+07\n");
  f.Click(IDC_QUERY);

  EXPECT_EQ(f.fake.CallsTo("viWrite").back().object, f.Usb());
  EXPECT_EQ(f.fake.CallsTo("viWrite").back().text, "MEAS:FREQ?\n");
  EXPECT_EQ(f.ReceivedText(), "+1.00000000012E+07\n");
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), (std::vector<std::string>{"MEAS:FREQ?", "*IDN?"}));
}

TEST(ConsoleQueryTest, HistoryKeepsEachTextOnceAndTheTwentyNewest) {
  ConsoleFixture f;
  for (int i = 0; i < 3; ++i) f.Click(IDC_QUERY);
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), std::vector<std::string>{"*IDN?"});

  // Odd numbers go out with Write and even ones with Query, which shows that both buttons feed the
  // same history. With the earlier *IDN? that makes 22 different texts, so *IDN? and CMD1 are
  // dropped and CMD21 to CMD2 stay.
  for (int i = 1; i <= 21; ++i) {
    f.TypeSendText("CMD" + std::to_string(i));
    f.Click(i % 2 == 0 ? IDC_QUERY : IDC_WRITE);
  }
  std::vector<std::string> newest;
  for (int i = 21; i >= 2; --i) newest.push_back("CMD" + std::to_string(i));
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), newest);
  EXPECT_EQ(f.dialog.GetCurSel(IDC_HISTORY_LIST), 0);

  // Choosing an entry puts it back into the send box.
  f.ChooseWithArrow(IDC_HISTORY_LIST, Qt::Key_Down);
  // The selection was on entry 0, CMD21, so one step down reaches CMD20.
  EXPECT_EQ(f.SendText(), "CMD20");

  // Read changes no history.
  f.Click(IDC_READ);
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), newest);
}

TEST(ConsoleQueryTest, WriteEmptiesTheReceivedBoxAndReadFetchesThePendingAnswer) {
  ConsoleFixture f;
  f.dialog.Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->setPlainText("an earlier answer");
  f.TypeSendText("FETC?");
  const std::size_t reads = f.fake.CallsTo("viRead").size();

  f.Click(IDC_WRITE);

  EXPECT_EQ(f.fake.CallsTo("viWrite").back().text, "FETC?\n");
  // Write must leave the answer waiting in the instrument. Were it to read as well, the later Read
  // would find nothing to fetch.
  EXPECT_EQ(f.fake.CallsTo("viRead").size(), reads);
  EXPECT_EQ(f.ReceivedText(), "");
  EXPECT_EQ(f.Items(IDC_HISTORY_LIST), std::vector<std::string>{"FETC?"});

  f.fake.OnRead(f.Gpib(), "+1.00000000012E+07\n");
  f.Click(IDC_READ);

  EXPECT_EQ(f.ReceivedText(), "+1.00000000012E+07\n");
  // Reading leaves the send box as it was, so the same query can be sent again at once.
  EXPECT_EQ(f.SendText(), "FETC?");
}

// A failed read empties the received box, clears the device once and leaves the dialog open
// without prompting. For USB, 127 digits and a line feed make exactly 128 bytes, which already
// fills the buffer; 301 bytes exceed it.
TEST(ConsoleQueryTest, FailedReadsAreClearedAndShownEmptyWithoutAMessage) {
  struct Case {
    const char* name;
    int row;  // 0 GPIB, 1 USB
    std::string answer;
    ViStatus status;
  };
  const std::vector<Case> cases{
      {"GPIB time-out", 0, "", VI_ERROR_TMO},
      {"USB answer of 128 bytes", 1, std::string(127, '1') + "\n", VI_SUCCESS},
      {"USB answer longer than the buffer", 1, std::string(300, '2') + "\n", VI_SUCCESS},
  };
  for (const Case& c : cases) {
    // Each case gets a new fixture, so the number of clears can be compared with 1 directly. A new
    // dialog starts on the GPIB row, and one step down gives USB.
    ConsoleFixture f;
    if (c.row == 1) f.ChooseWithArrow(IDC_CONSOLE_DEVICES, Qt::Key_Down);
    const ViSession session = c.row == 0 ? f.Gpib() : f.Usb();
    f.fake.OnRead(session, c.answer, c.status);
    f.dialog.Item<QPlainTextEdit>(IDC_RECEIVED_TEXT)->setPlainText("an earlier answer");

    f.Click(IDC_QUERY);

    EXPECT_EQ(f.ReceivedText(), "") << c.name;
    ASSERT_EQ(f.fake.CallsTo("viClear").size(), 1u) << c.name;
    EXPECT_EQ(f.fake.CallsTo("viClear").front().object, session) << c.name;
    EXPECT_TRUE(f.prompter.Prompts().empty()) << c.name;
    EXPECT_TRUE(f.dialog.isVisible()) << c.name;
  }
}

TEST(ConsoleQueryTest, ARowEmptiedByRefreshSendsNothing) {
  ConsoleFixture f;
  // Only the kinds are emptied. The row stays selected with its session, so it is the kind alone
  // that keeps the query from being sent.
  f.dialog.Table().m_rowKinds.fill(-1);
  f.fake.OnRead(f.Gpib(), "pending\n");
  const std::size_t calls = f.fake.Calls().size();

  f.Click(IDC_QUERY);

  EXPECT_EQ(f.fake.Calls().size(), calls);
  EXPECT_EQ(f.ReceivedText(), "");
}

// The same dialog object is initialised twice. Lists, boxes and the chosen row return to their
// starting state, while the table filled by discovery is kept, since nothing fills it again
// between two openings.
TEST(ConsoleOpeningTest, EachOpeningStartsTheListsAndBoxesAfreshAndKeepsTheTable) {
  ConsoleFixture f;
  f.ChooseWithArrow(IDC_CONSOLE_DEVICES, Qt::Key_Down);
  f.TypeSendText("SYST:ERR?");
  f.fake.OnRead(f.Usb(), "0,\"No error\"\n");
  f.Click(IDC_QUERY);
  ASSERT_EQ(f.ReceivedText(), "0,\"No error\"\n");
  f.dialog.hide();

  f.dialog.OnInitDialog();

  EXPECT_EQ(f.Items(IDC_CONSOLE_DEVICES), (std::vector<std::string>{testing::kGpibLabel, testing::kUsbLabel}));
  EXPECT_EQ(f.dialog.GetCurSel(IDC_CONSOLE_DEVICES), 0);
  EXPECT_EQ(f.dialog.Console().m_session, f.Gpib());
  EXPECT_EQ(f.dialog.GetCount(IDC_HISTORY_LIST), 0);
  EXPECT_FALSE(f.dialog.IsItemShown(IDC_HISTORY_LIST));
  EXPECT_EQ(f.SendText(), "*IDN?");
  EXPECT_EQ(f.ReceivedText(), "");
  // The console's record of the last command and answer outlives the reopening. Only the widgets
  // are reset, so an empty received box does not mean that m_readAnswer is empty.
  EXPECT_EQ(f.dialog.Console().m_sentCommand, "SYST:ERR?\n");
  EXPECT_EQ(f.dialog.Console().m_readAnswer, "0,\"No error\"\n");
}

TEST(ConsoleLayoutTest, TheHistoryListLiesUnderTheSendBoxWithOnlyItsButtonShowing) {
  ConsoleFixture f;
  f.Click(IDC_WRITE);  // shows the history list
  ASSERT_TRUE(f.dialog.Item<QWidget>(IDC_HISTORY_LIST)->isVisible());

  const QRect send = f.dialog.ItemRect(IDC_SEND_TEXT);
  const QRect history = f.dialog.ItemRect(IDC_HISTORY_LIST);
  EXPECT_EQ(history.topLeft(), send.topLeft());
  EXPECT_EQ(history.height(), send.height());
  // Each width is converted to pixels and rounded by itself, so the expected difference is taken
  // between two converted widths. Converting the 10 units directly could be a pixel off.
  EXPECT_EQ(history.width() - send.width(), ui::DluToPixelsX(150, f.dialog.Units()) - ui::DluToPixelsX(140, f.dialog.Units()));

  // Inside the send box the send box is on top; to its right the history list's button.
  QWidget* client = f.dialog.Client();
  // childAt returns the widget visible at a point, so this checks the stacking order as well as
  // the position. If the history list were on top, it would cover the text being typed.
  EXPECT_EQ(client->childAt(send.center()), f.dialog.GetDlgItem(IDC_SEND_TEXT));
  QWidget* right = client->childAt(QPoint(history.right() - 2, history.center().y()));
  ASSERT_NE(right, nullptr);
  // The widget found may be the combo box itself or a part inside it, depending on how the style
  // builds it, so both are accepted.
  EXPECT_TRUE(right == f.dialog.GetDlgItem(IDC_HISTORY_LIST) ||
              right->parentWidget() == f.dialog.GetDlgItem(IDC_HISTORY_LIST));
}

// The panel wired as the program wires it: the console is opened by the panel's command
// and its table is the one discovery fills.
struct WiredPanel {
  // The body runs after the members are built, so the console's table exists before
  // MakeInitialised runs discovery, which fills it. The command's callback captures this, so the
  // object must stay where it was created.
  WiredPanel() {
    PanelSeams seams;
    seams.consoleTable = &console.Table();
    seams.commandControl = [this](CCounterPanelDlg& owner) { console.DoModal(&owner); };
    panel = &fixture.MakeInitialised(std::move(seams));
  }
  // The panel goes first: its end writes to the console's table, as in the program.
  ~WiredPanel() { fixture.panel.reset(); }

  // Opens the console with the panel's command; returns the device list it showed.
  std::vector<std::string> OpenConsole() {
    std::vector<std::string> listed;
    // Queued before the command because OnCommand does not return while the console is open. The
    // timer fires inside that modal loop, when the list is filled and the captured local is still
    // alive.
    QTimer::singleShot(0, &console, [&] {
      for (int i = 0; i < console.GetCount(IDC_CONSOLE_DEVICES); ++i) {
        listed.push_back(console.GetItemText(IDC_CONSOLE_DEVICES, i));
      }
      // Escape closes the console. Without it OnCommand would never return and the test would
      // hang.
      QTest::keyClick(&console, Qt::Key_Escape);
    });
    panel->OnCommand(res::ID_COMMAND_CONTROL);
    return listed;
  }

  // The console is built from the fixture's library, so the fixture has to be declared first.
  // Destruction runs the other way, and the console goes before the library.
  frontpanel::testing::PanelFixture fixture;
  CCommandControlDlg console{fixture.fake};
  CCounterPanelDlg* panel = nullptr;
};

TEST(ConsolePanelTest, ThePanelsCommandOpensTheConsoleOnItsCounters) {
  WiredPanel wired;
  CCommandControlDlg& console = wired.console;

  EXPECT_EQ(wired.OpenConsole(), (std::vector<std::string>{testing::kGpibLabel, testing::kUsbLabel}));
  EXPECT_FALSE(console.isVisible());
  // DoModal was given the panel as owner, but no parent may remain afterwards. Qt deletes the
  // children of a destroyed widget, and the console is a plain member that must not be deleted
  // that way.
  EXPECT_EQ(console.parentWidget(), nullptr);

  // The panel's end hands the counters back and leaves the console without sessions.
  wired.fixture.panel.reset();
  // All four rows are checked, not just the two that were filled, so no stale session is left to
  // send to.
  for (const ViSession session : console.Table().m_rowSessions) EXPECT_EQ(session, kNoSession);
}

// Discovery now finds one counter instead of two. USB moves up from row 1 to row 0, and row 1 must
// get kind -1, or the console could still write to a counter that is no longer listed.
TEST(ConsolePanelTest, RefreshEmptiesTheRowsItNoLongerFills) {
  WiredPanel wired;
  CCommandControlDlg& console = wired.console;
  ASSERT_EQ(console.Table().m_rowCount, 2);

  // Only the USB counter is found now: the second row is emptied.
  wired.fixture.fake.ExpectFind("GPIB[0-9]*::?*INSTR", {});
  // Refresh identifies the counter again, and the answer queued by the fixture was used up by the
  // first discovery, so another one is needed.
  wired.fixture.fake.OnRead(wired.fixture.fake.SessionFor(frontpanel::testing::kUsbCounter),
                            "ZORVELIN,Q3850C,Q3850000001,1.00\n");
  wired.panel->OnCommand(res::ID_REFRESH);
  EXPECT_EQ(console.Table().m_rowCount, 1);
  EXPECT_EQ(console.Table().m_rowKinds[0], static_cast<std::int16_t>(InterfaceKind::Usb));
  EXPECT_EQ(console.Table().m_rowKinds[1], -1);
  EXPECT_EQ(wired.OpenConsole(), std::vector<std::string>{testing::kUsbLabel});
  // Opening the console chose row 0 again, which now holds the USB session instead of the GPIB
  // one.
  EXPECT_EQ(console.Console().m_session, wired.fixture.fake.SessionFor(frontpanel::testing::kUsbCounter));
}

}  // namespace
}  // namespace frontpanel::console
