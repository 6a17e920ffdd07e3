// Starting, attaching to and ending LibreOffice: what is left behind, whose office is
// ended, and how long a caller waits for an office that no longer answers.
#include <gmock/gmock.h>

#include <signal.h>

#include <atomic>
#include <thread>

#include "OfficeTesting.h"
#include "office/libreoffice/CalcDocument.h"
#include "office/libreoffice/LibreOfficeProcess.h"
#include "office/libreoffice/UnoSession.h"

namespace office::libreoffice::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Writes a value into a new hidden document and closes it: one real piece of work.
void UseOffice(UnoSession& session) {
  CalcDocument document = CalcDocument::New(session);
  const auto cell = document.Cell(0, 0, 0);
  session.Call("writing A1", [&] { cell->setValue(7.0); });
  EXPECT_EQ(session.Call("reading A1", [&] { return cell->getValue(); }), 7.0);
  document.Close();
}

TEST(LibreOfficeStartTest, AStartedOfficeEndsWithItsSessionAndLeavesNothingBehind) {
  std::unique_ptr<UnoSession> session = UnoSession::Open(LibreOfficeSettings{});
  LibreOfficeProcess* process = session->OwnProcess();
  ASSERT_NE(process, nullptr);
  const pid_t pid = process->Id();
  const OfficeAddress address = session->Address();
  const fs::path profile = process->ProfileFolder();
  EXPECT_TRUE(OfficeRunsAt(pid, address));
  EXPECT_TRUE(fs::exists(profile / "user" / "registrymodifications.xcu"));
  EXPECT_TRUE(fs::exists(address.PipeFile()));
  // The private profile was set up by a start of its own, so the listening office did not
  // have to be started twice.
  EXPECT_GE(process->PreparingStarts(), 1);
  EXPECT_EQ(process->Launches(), 1);
  UseOffice(*session);

  session->Close();
  EXPECT_FALSE(OfficeRunsAt(pid, address));
  EXPECT_FALSE(fs::exists(profile.parent_path()));
  EXPECT_FALSE(fs::exists(address.PipeFile()));
}

TEST(LibreOfficeStartTest, AnOfficeAskingForARestartOnAProfileNotYetSetUpIsStartedAgain) {
  // A profile folder that exists but was never started: not ours to prepare (an office
  // might use it), so the listening start meets LibreOffice's restart request (81).
  const TemporaryFolder folder;
  fs::create_directories(folder.Path() / "user");
  LibreOfficeSettings settings;
  settings.profile = LibreOfficeSettings::Profile::Folder;
  settings.profileFolder = folder.Path();
  std::unique_ptr<UnoSession> session = UnoSession::Open(settings);
  ASSERT_NE(session->OwnProcess(), nullptr);
  EXPECT_EQ(session->OwnProcess()->PreparingStarts(), 0);
  EXPECT_EQ(session->OwnProcess()->Launches(), 2);
  UseOffice(*session);
  session->Close();
  // A given profile folder is the user's: kept.
  EXPECT_TRUE(fs::exists(folder.Path() / "user" / "registrymodifications.xcu"));
}

TEST(LibreOfficeStartTest, AStartThatCannotSucceedSaysWhy) {
  const TemporaryFolder empty;
  LibreOfficeSettings notInstalled;
  notInstalled.programFolder = empty.Path();
  const automation::ErrorInfo missing = ErrorOf([&] { UnoSession::Open(notInstalled); });
  EXPECT_EQ(missing.number, 1004);
  EXPECT_THAT(missing.description, HasSubstr("LibreOffice is not installed"));

  LibreOfficeSettings impatient;
  impatient.startLimit = milliseconds(1);
  const automation::ErrorInfo late = ErrorOf([&] { UnoSession::Open(impatient); });
  EXPECT_EQ(late.number, 1004);
  EXPECT_THAT(late.description, HasSubstr("within"));
}

// An office of the fixture's own, as a user would have started it, for sessions to attach to.
class AttachTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LibreOfficeSettings settings;
    address = OfficeAddress::UniquePipe();
    office = LibreOfficeProcess::Start(settings, address).release();
    // Up and answering before a case stops it or counts on it: an office stopped halfway
    // through its start was, in most runs, no longer found at its address once it went on.
    UnoSession::Open(AttachSettings())->Close();
  }
  static void TearDownTestSuite() {
    office->Stop();
    delete office;
    office = nullptr;
  }

  static LibreOfficeSettings AttachSettings() {
    LibreOfficeSettings settings;
    settings.attachTo = address;
    return settings;
  }

  static inline LibreOfficeProcess* office = nullptr;
  static inline OfficeAddress address;
};

TEST_F(AttachTest, ASessionAttachedToAnOfficeLeavesItRunning) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<UnoSession> session = UnoSession::Open(AttachSettings());
    EXPECT_EQ(session->OwnProcess(), nullptr);
    UseOffice(*session);
    session->Close();
    EXPECT_TRUE(OfficeRunsAt(office->Id(), address));
  }
}

// Closing a connection races with the office closing its end; the bridge then writes to a
// socket nobody reads, which raises SIGPIPE. Hundreds of sessions in a row meet the race.
TEST_F(AttachTest, SessionsOpenedAndClosedInARowNeverEndTheProgram) {
  for (int round = 0; round < 1000; ++round) UnoSession::Open(AttachSettings())->Close();
  EXPECT_TRUE(OfficeRunsAt(office->Id(), address));
}

TEST_F(AttachTest, AStoppedOfficeWeAttachToFailsTheStartInTimeAndIsLeftAlone) {
  LibreOfficeSettings settings = AttachSettings();
  settings.startLimit = seconds(2);
  ASSERT_EQ(::kill(office->Id(), SIGSTOP), 0);
  automation::ErrorInfo error;
  const milliseconds waited = TimeOf([&] { error = ErrorOf([&] { UnoSession::Open(settings); }); });
  ::kill(office->Id(), SIGCONT);
  EXPECT_EQ(error.number, 1004);
  EXPECT_THAT(error.description, HasSubstr("did not answer within 2 s"));
  EXPECT_GE(waited, milliseconds(1900));
  EXPECT_LT(waited, seconds(10));
  EXPECT_TRUE(OfficeRunsAt(office->Id(), address));
  std::unique_ptr<UnoSession> again = UnoSession::Open(AttachSettings());
  UseOffice(*again);
}

TEST(LibreOfficeDeadlineTest, AnOfficeStoppedInTheMiddleOfCallsFailsTheCallWithinTheLimitAndIsEnded) {
  LibreOfficeSettings settings;
  settings.callLimit = seconds(2);
  std::unique_ptr<UnoSession> session = UnoSession::Open(settings);
  const pid_t pid = session->OwnProcess()->Id();
  const OfficeAddress address = session->Address();
  CalcDocument document = CalcDocument::New(*session);
  const auto cell = document.Cell(0, 0, 0);

  // Calls back to back; the office is stopped while they run, so one of them is in flight.
  std::atomic<int> calls{0};
  std::thread stopper([&] {
    while (calls < 20) std::this_thread::yield();
    ::kill(pid, SIGSTOP);
  });
  automation::ErrorInfo error;
  milliseconds waited{0};
  error = ErrorOf([&] {
    for (;;) {
      const auto started = std::chrono::steady_clock::now();
      try {
        session->Call("writing A1", [&] { cell->setValue(++calls); });
      } catch (...) {
        waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - started);
        throw;
      }
    }
  });
  stopper.join();
  EXPECT_EQ(error.number, 1004);
  EXPECT_THAT(error.description, StartsWith("LibreOffice did not answer within 2 s (writing A1)"));
  EXPECT_GE(waited, milliseconds(1900));
  EXPECT_LT(waited, seconds(10));
  // The office it started is ended; every later call fails at once, with the same reason.
  EXPECT_TRUE(session->OwnProcess()->WaitForExit(seconds(5)));
  EXPECT_FALSE(OfficeRunsAt(pid, address));
  const milliseconds later = TimeOf([&] {
    EXPECT_THAT(ErrorOf([&] { CalcDocument::New(*session); }).description, HasSubstr("did not answer within 2 s"));
  });
  EXPECT_LT(later, seconds(1));
  session->Close();
  EXPECT_FALSE(fs::exists(address.PipeFile()));
}

TEST(LibreOfficeDeadlineTest, AnOfficeThatCrashesFailsTheNextCallSayingHowItEndedAndLeavesNothingBehind) {
  std::unique_ptr<UnoSession> session = UnoSession::Open(LibreOfficeSettings{});
  const pid_t pid = session->OwnProcess()->Id();
  const OfficeAddress address = session->Address();
  ASSERT_EQ(::kill(pid, SIGABRT), 0);
  const automation::ErrorInfo error = ErrorOf([&] { CalcDocument::New(*session); });
  EXPECT_EQ(error.number, 1004);
  EXPECT_THAT(error.description, StartsWith("LibreOffice ended with code 134 (making a new Calc document)"));
  session->Close();
  EXPECT_FALSE(OfficeRunsAt(pid, address));
  EXPECT_FALSE(fs::exists(address.PipeFile()));
}

}  // namespace
}  // namespace office::libreoffice::testing
