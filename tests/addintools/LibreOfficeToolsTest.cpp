// Load, xlpurge and the Office objects they call, served by LibreOffice: the add-in list and
// the command bars stay in the profile, as with the embedded engine, while the add-in's
// workbook and Word's documents are the office's. Every case starts its own headless office
// on a profile folder of its own, so a case can see whether an office is left running. The
// objects are made here directly (the programs make them through the class registry).
#include <QApplication>
#include <gmock/gmock.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

#include "ChildProcess.h"
#include "OfficeFixture.h"
#include "automation/Conversion.h"
#include "automation/LateBound.h"
#include "system/Clock.h"
#include "office/libreoffice/LibreOfficeSettings.h"
#include "office/libreoffice/excel/CalcAddIns.h"
#include "office/libreoffice/excel/CalcExcel.h"
#include "office/libreoffice/excel/CalcSession.h"
#include "office/libreoffice/excel/WriterWord.h"
#include "tools/load/Form1.h"

namespace addintools::testing {
namespace {

using automation::LateBound;
using automation::Variant;
using office::libreoffice::excel::CalcSession;
using ::testing::HasSubstr;

class LibreOfficeToolsTest : public OfficeFixture {
 protected:
  LibreOfficeToolsTest() {
    officeProfile = root / "libreoffice-profile";
    environment.variables["Q3850C_LIBREOFFICE_PROFILE"] = officeProfile.string();
  }

  // The programs run without the leak check at exit: the Office server they load keeps the
  // UNO runtime's caches (which UnoRuntime.cpp's suppression, in a library of hidden
  // symbols, does not cover there), and the checker stopping the bridge's threads as the
  // program ends crashed now and then (signal 11 in its tracer). Leaks of our code are the
  // in-process tests' to find.
  testsupport::ProgramResult Run(std::vector<std::string> argv) const {
    testsupport::EnvironmentChanges changes = ChildEnvironment();
    changes["ASAN_OPTIONS"] = "detect_leaks=0";
    return testsupport::RunProgram(argv, changes, std::chrono::seconds(120));
  }
  std::string Listing() const {
    const testsupport::ProgramResult listed = Run({Q3850C_OFFICE_PROFILE_PROGRAM});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    return listed.out;
  }

  // The offices still running on this case's profile folder.
  int OfficesRunning() const {
    int running = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      std::ifstream stream(entry.path() / "cmdline", std::ios::binary);
      const std::string commandLine{std::istreambuf_iterator<char>{stream}, std::istreambuf_iterator<char>{}};
      if (commandLine.find("soffice.bin") != std::string::npos &&
          commandLine.find(officeProfile.string()) != std::string::npos) {
        ++running;
      }
    }
    return running;
  }

  // A Word 97 template holding one line of text, written by LibreOffice itself from HTML.
  fs::path MakeWordTemplate(const std::string& text) const {
    const fs::path folder = root / "template";
    fs::create_directories(folder);
    std::ofstream(folder / "MeterBus.html") << "<html><body><p>" << text << "</p></body></html>";
    const testsupport::ProgramResult converted =
        testsupport::RunProgram({"/usr/lib/libreoffice/program/soffice", "--headless",
                                 "-env:UserInstallation=file://" + (root / "converter-profile").string(),
                                 "--convert-to", "dot:MS Word 97 Vorlage", "--outdir", folder.string(),
                                 (folder / "MeterBus.html").string()},
                                {}, std::chrono::seconds(120));
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
    return folder / "MeterBus.dot";
  }

  // One part of a zip package as text.
  static std::string PartOf(const fs::path& package, const std::string& part) {
    return testsupport::RunProgram({"/usr/bin/unzip", "-p", package.string(), part}).out;
  }

  fs::path officeProfile;
};

TEST_F(LibreOfficeToolsTest, AnInstalledAddInIsAHiddenCalcWorkbookOutsideWorkbooksUntilUninstalled) {
  const fs::path file = root / "Downloads" / "MeterBus.xla";
  CopyAddIn(file);
  const auto session = std::make_shared<CalcSession>(
      office::libreoffice::UnoSession::Open(office::libreoffice::LibreOfficeSettings::FromEnvironment(environment)),
      office::excel::ExcelSettings{},
      office::libreoffice::excel::CalcProfile{std::make_shared<office::excel::OfficeProfile>(profileFolder), nullptr});
  const LateBound addIns(office::libreoffice::excel::MakeCalcAddIns(session));

  const LateBound addIn = LateBound::FromVariant(addIns.Call("Add", {file.string(), true}));
  EXPECT_TRUE(session->AddIns().empty());
  addIn.Put("Installed", true);
  EXPECT_TRUE(Profile().AddIns().at(0).installed);
  EXPECT_TRUE(Profile().FindCommandBar(kToolbar).has_value());
  // Opened from the profile's copy, with its sheet, and no workbook of Workbooks.
  ASSERT_EQ(session->AddIns().size(), 1u);
  const auto workbook = session->AddIns().front();
  EXPECT_EQ(workbook->name, "MeterBus.xla");
  EXPECT_EQ(workbook->file, Profile().AddIns().at(0).fullName);
  EXPECT_NO_THROW(office::libreoffice::excel::SheetNamed(*session, *workbook, "MeterBus"));
  EXPECT_TRUE(session->Workbooks().empty());
  // Installing it again, or opening the file, gives the workbook already open.
  addIns.Object("Item", {std::string("MeterBus")}).Put("Installed", true);
  EXPECT_EQ(session->Open(file), workbook);
  EXPECT_EQ(session->AddIns().size(), 1u);

  LateBound::FromVariant(addIns.Call("Item", {1})).Put("Installed", false);
  EXPECT_FALSE(Profile().AddIns().at(0).installed);
  EXPECT_TRUE(session->AddIns().empty());
  EXPECT_THROW(office::libreoffice::excel::SheetNamed(*session, *workbook, "MeterBus"), automation::AutomationError);

  session->Quit();
  EXPECT_EQ(OfficesRunning(), 0);
}

TEST_F(LibreOfficeToolsTest, AnAddInTheOfficeCannotOpenIsLeftUninstalledWithTheReason) {
  const fs::path file = root / "MeterBus.xla";
  CopyAddIn(file);
  const auto session = std::make_shared<CalcSession>(
      office::libreoffice::UnoSession::Open(office::libreoffice::LibreOfficeSettings::FromEnvironment(environment)),
      office::excel::ExcelSettings{},
      office::libreoffice::excel::CalcProfile{std::make_shared<office::excel::OfficeProfile>(profileFolder), nullptr});
  const LateBound addIn =
      LateBound::FromVariant(LateBound(office::libreoffice::excel::MakeCalcAddIns(session)).Call("Add", {file.string()}));
  // The office goes away under the application, as one that crashed would.
  session->Uno().Close();

  const automation::InvokeResult installed =
      addIn.TryInvoke("Installed", automation::PropertyPut, {automation::ByVal(Variant(true))});
  ASSERT_FALSE(installed.Succeeded());
  EXPECT_EQ(installed.error->number, 1004);
  EXPECT_FALSE(Profile().AddIns().at(0).installed);
  EXPECT_TRUE(session->AddIns().empty());
}

TEST_F(LibreOfficeToolsTest, WriterMakesTheDocumentFromTheTemplateAndSavesItAsDocxInTheProfile) {
  const fs::path dot = MakeWordTemplate("MeterBus template");
  // An earlier document of that name is never stored over.
  fs::create_directories(profileFolder / "Documents");
  std::ofstream(profileFolder / "Documents" / "Document1.docx") << "earlier";
  {
    const LateBound word(office::libreoffice::excel::MakeWriterWordApplication(
        environment, std::make_shared<office::excel::OfficeProfile>(profileFolder), office::excel::WordSettings{"11.0"}));
    EXPECT_EQ(automation::CStr(word.Get("Version")), "11.0");
    const LateBound documents = word.Object("Documents");
    const LateBound document = LateBound::FromVariant(documents.Call("Add", {dot.string()}));
    EXPECT_EQ(automation::CLng(documents.Get("Count")), 1);
    EXPECT_EQ(automation::CStr(document.Get("Name")), "Document1");
    documents.Call("Save", {true});
    EXPECT_EQ(automation::CStr(document.Get("Name")), "Document1 (2).docx");

    const automation::InvokeResult missing = documents.TryInvoke("Add", automation::Method,
                                                                 {automation::ByVal(Variant((root / "none.dot").string()))});
    ASSERT_FALSE(missing.Succeeded());
    EXPECT_EQ(missing.error->number, 53);
    EXPECT_EQ(missing.error->source, "Word");
  }
  EXPECT_EQ(OfficesRunning(), 0);
  const fs::path saved = profileFolder / "Documents" / "Document1 (2).docx";
  EXPECT_THAT(PartOf(saved, "word/document.xml"), HasSubstr("MeterBus template"));
  EXPECT_THAT(PartOf(saved, "docProps/app.xml"), HasSubstr("LibreOffice"));
  std::ifstream earlier(profileFolder / "Documents" / "Document1.docx");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>{earlier}, {}), "earlier");
}

TEST_F(LibreOfficeToolsTest, LoadAndXlpurgeWithTheOfficeOptionRunOnLibreOfficeAndEndIt) {
  CopyAddIn(root / "My Add-ins" / "MeterBus.xla");
  const testsupport::ProgramResult loaded =
      Run({Q3850C_LOAD_PROGRAM, "--office", "libreoffice", (root / "My").string(), "Add-ins/MeterBus.xla"});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  // The office ran on the profile folder the option's back end was given, and is gone.
  EXPECT_TRUE(fs::exists(officeProfile));
  EXPECT_EQ(OfficesRunning(), 0);
  const std::string installed = Listing();
  EXPECT_THAT(installed, HasSubstr("Add-ins: 1\n  MeterBus.xla: Installed=True\n"));
  EXPECT_THAT(installed, HasSubstr("Command bars: 1\n  ZORVELIN Q3850C MV-Bridge: Visible=True\n"));

  fs::remove_all(officeProfile);
  const testsupport::ProgramResult purged = Run({Q3850C_XLPURGE_PROGRAM, "--office", "libreoffice"});
  ASSERT_EQ(purged.exitCode, 0) << purged.err;
  EXPECT_TRUE(fs::exists(officeProfile));
  EXPECT_EQ(OfficesRunning(), 0);
  EXPECT_EQ(Listing(), "Add-ins: 1\n  MeterBus.xla: Installed=False\nCommand bars: 0\n");
}

TEST_F(LibreOfficeToolsTest, LoadWithATemplateMakesAWriterDocumentAndBindsTheProfilesBar) {
  const fs::path dot = MakeWordTemplate("MeterBus template");
  environment.variables["Q3850C_WORD_VERSION"] = "11.0";
  Profile().SaveCommandBar(UnboundBar(kToolbar, 5));
  const testsupport::ProgramResult loaded = Run({Q3850C_LOAD_PROGRAM, "--office", "libreoffice", dot.string()});
  ASSERT_EQ(loaded.exitCode, 0) << loaded.err;
  EXPECT_EQ(OfficesRunning(), 0);
  EXPECT_THAT(Listing(), HasSubstr("    2 \"Button 2\": OnAction=\"CTRConnect\", ToolTipText=\"Connect to Device\""));
  const fs::path saved = profileFolder / "Documents" / "Document1.docx";
  EXPECT_THAT(PartOf(saved, "word/document.xml"), HasSubstr("MeterBus template"));
}

// An office that takes the connection and never answers: Load stops with the back end's
// message once the call limit has run out.
TEST_F(LibreOfficeToolsTest, AnOfficeThatDoesNotAnswerEndsLoadWithItsMessage) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

  environment.variables["Q3850C_LIBREOFFICE_CONNECT"] = "socket,host=127.0.0.1,port=" + std::to_string(ntohs(address.sin_port));
  environment.variables["Q3850C_LIBREOFFICE_TIMEOUT"] = "2";
  CopyAddIn(root / "MeterBus.xla");
  static int argc = 1;
  static char name[] = "addintools_libreoffice_tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
  sys::ManualClock clock;
  load::Form1 form(
      (root / "MeterBus.xla").string(),
      [this](std::string_view) { return office::libreoffice::excel::MakeCalcExcelApplication(environment); }, prompter,
      clock);
  EXPECT_EQ(form.OnLoad(), load::LoadOutcome::Failed);
  ::close(listener);
  ASSERT_EQ(prompter.Prompts().size(), 1u);
  EXPECT_THAT(prompter.Prompts()[0].text, HasSubstr("Run-time error '1004'"));
  EXPECT_TRUE(Profile().AddIns().empty());
}

}  // namespace
}  // namespace addintools::testing
