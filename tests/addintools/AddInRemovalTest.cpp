// xlpurge's removal in this process: Excel from the build's class registry over a private
// profile, and a scripted Excel where a member has to fail.
#include <gmock/gmock.h>

#include "OfficeFixture.h"
#include "automation/LateBound.h"
#include "automation/testing/ScriptedObject.h"
#include "tools/xlpurge/AddInRemoval.h"

namespace addintools::testing {
namespace {

using automation::LateBound;
using automation::Variant;
using automation::testing::ScriptedObject;
using ::testing::HasSubstr;

class AddInRemovalTest : public OfficeFixture {
 protected:
  bool Run() {
    return xlpurge::RunRemoval([this] { return Start("Excel.Application"); }, prompter);
  }

  // Registers an add-in file under `name` (installed or not) in the profile.
  void RegisterAddIn(const std::string& name, bool installed) {
    const fs::path file = root / "files" / name;
    CopyAddIn(file);
    office::excel::OfficeProfile profile = Profile();
    profile.AddAddIn(file, false);
    profile.SetAddInInstalled(name, installed);
  }

  std::vector<std::string> BarNames() const {
    std::vector<std::string> names;
    for (const auto& bar : Profile().CommandBars()) names.push_back(bar.name);
    return names;
  }

  bool Installed(const std::string& name) const {
    for (const auto& addIn : Profile().AddIns()) {
      if (addIn.name == name) return addIn.installed;
    }
    ADD_FAILURE() << name << " is not registered";
    return false;
  }
};

TEST_F(AddInRemovalTest, TheToolbarIsDeletedWhereverItIsAndTheAddInUninstalledInAnyCase) {
  struct Case {
    std::vector<std::string> bars;
    std::string addIn;
  };
  const Case cases[] = {
      {{"Standard", "Formatting", kToolbar}, "meterbus.xla"},
      {{"Standard", "zorvelin q3850c mv-bridge", "Formatting"}, "MeterBus.XLA"},
      {{kToolbar}, "MeterBus.xla"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addIn);
    UseProfile(root / ("profile " + c.addIn));
    started.clear();
    for (const std::string& name : c.bars) Profile().SaveCommandBar(UnboundBar(name, 2));
    RegisterAddIn("Other.xla", true);
    RegisterAddIn(c.addIn, true);

    EXPECT_TRUE(Run());
    EXPECT_TRUE(prompter.Prompts().empty());
    std::vector<std::string> kept;
    for (const std::string& name : c.bars) {
      if (xlpurge::UpperCase(name) != xlpurge::kToolbarName) kept.push_back(name);
    }
    EXPECT_EQ(BarNames(), kept);
    EXPECT_FALSE(Installed(c.addIn));
    EXPECT_TRUE(Installed("Other.xla"));
    EXPECT_EQ(Profile().AddIns().size(), 2u) << "uninstalled, not unregistered";
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(LateBound(started[0]).Get("Visible"), Variant(false));
  }
}

TEST_F(AddInRemovalTest, WithNeitherToolbarNorAddInNothingChanges) {
  // An empty profile, and one with other bars and add-ins only.
  for (const bool others : {false, true}) {
    SCOPED_TRACE(others);
    UseProfile(root / (others ? "others" : "empty"));
    if (others) {
      Profile().SaveCommandBar(UnboundBar("Standard", 3));
      Profile().SaveCommandBar(UnboundBar("ZORVELIN Q3850C", 1));
      RegisterAddIn("Other.xla", true);
      RegisterAddIn("MeterBus2.xla", true);
    }
    const auto before = Snapshot(profileFolder);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(prompter.Prompts().empty());
    EXPECT_EQ(Snapshot(profileFolder), before);
  }
}

TEST_F(AddInRemovalTest, AnExcelThatDoesNotStartIsReportedAndNothingIsRemoved) {
  Profile().SaveCommandBar(UnboundBar(kToolbar, 1));
  environment.variables["Q3850C_REGISTRY"] = (root / "no-registry.ini").string();
  EXPECT_FALSE(Run());
  const std::vector<sys::Prompt> expected{{"Couldn't start Excel.", "xlpurge", sys::Icon::None, sys::Buttons::Ok, 0}};
  EXPECT_EQ(prompter.Prompts(), expected);
  EXPECT_EQ(BarNames(), std::vector<std::string>{kToolbar});
}

TEST_F(AddInRemovalTest, ExcelIsAskedToQuitAfterTheRemovalAndAfterAFailingMember) {
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails);
    auto excel = ScriptedObject::Make("Application");
    auto bars = ScriptedObject::Make("CommandBars", excel->Log());
    auto addIns = ScriptedObject::Make("AddIns", excel->Log());
    excel->Property("Visible", true);
    excel->Property("CommandBars", automation::ObjectRef(bars));
    excel->Property("AddIns", automation::ObjectRef(addIns));
    excel->Method("Quit", [](auto) { return Variant(); });
    bars->Property("Count", std::int32_t{0});
    if (fails) {
      addIns->Fail("Count", automation::MakeError(automation::VbError::SubscriptOutOfRange, "Excel",
                                                  "the add-in list cannot be read"));
    } else {
      addIns->Property("Count", std::int32_t{0});
    }
    sys::testing::RecordingPrompter boxes;

    EXPECT_EQ(xlpurge::RunRemoval([&] { return automation::ObjectRef(excel); }, boxes), !fails);
    ASSERT_FALSE(excel->Log()->Calls().empty());
    EXPECT_EQ(excel->Log()->Calls().back().member, "Quit");
    EXPECT_EQ(excel->Value("Visible"), Variant(false));
    if (fails) {
      ASSERT_EQ(boxes.Prompts().size(), 1u);
      EXPECT_EQ(boxes.Prompts()[0].caption, "xlpurge");
      EXPECT_EQ(boxes.Prompts()[0].icon, sys::Icon::Error);
      EXPECT_THAT(boxes.Prompts()[0].text, HasSubstr("the add-in list cannot be read (error 9)"));
    } else {
      EXPECT_TRUE(boxes.Prompts().empty());
    }
  }
}

TEST(AddInRemovalStartTest, AutomationNeedsSomeClassRegistryToLookIn) {
  struct Case {
    std::map<std::string, std::string, std::less<>> variables;
    fs::path executable;
    bool usable;
  };
  const Case cases[] = {
      {{}, {}, false},
      {{{"HOME", ""}}, {}, false},
      {{{"HOME", "/home/ann"}}, {}, true},
      {{{"Q3850C_REGISTRY", "/etc/q3850c/registry.ini"}}, {}, true},
      {{}, "/usr/bin/xlpurge", true},
  };
  for (const Case& c : cases) {
    sys::testing::FakeEnvironment environment;
    environment.variables = c.variables;
    environment.executable = c.executable;
    EXPECT_EQ(xlpurge::CanInitialiseAutomation(environment), c.usable) << c.executable;
  }
}

TEST(AddInRemovalStartTest, TheOfficeOptionComesFirstWithOneOfItsChoicesAndTheRestIsQts) {
  struct Case {
    std::vector<std::string> arguments;
    std::optional<std::string> office;
    std::size_t taken;
  };
  const Case cases[] = {
      {{}, std::nullopt, 0},
      {{"--office", "libreoffice"}, "libreoffice", 2},
      {{"--office", "embedded", "-platform", "offscreen"}, "embedded", 2},
      {{"-platform", "offscreen", "--office", "libreoffice"}, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const auto read = xlpurge::ReadOfficeChoice(c.arguments);
    ASSERT_TRUE(read.has_value()) << c.arguments.size();
    EXPECT_EQ(read->office, c.office);
    EXPECT_EQ(read->argumentsTaken, c.taken);
  }
  EXPECT_FALSE(xlpurge::ReadOfficeChoice({"--office"}).has_value());
  EXPECT_FALSE(xlpurge::ReadOfficeChoice({"--office", "excel"}).has_value());
}

}  // namespace
}  // namespace addintools::testing
