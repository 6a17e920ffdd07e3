// Q3850C_AP: the virtual front panel of the Q3850C counter.
//
//   Q3850C_AP                       the panel, until it is closed
//   Q3850C_AP --screenshot FILE     makes the panel, saves a picture of it as PNG, ends
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>
#include <utility>

#include "frontpanel/app/CCounterApp.h"
#include "frontpanel/app/CCounterPanelDlg.h"
#include "frontpanel/controls/FunctionControls.h"
#include "system/Clock.h"
#include "system/Environment.h"
#include "ui/QtPrompter.h"
#include "visa/Configuration.h"

namespace {

// Message boxes of a run nobody watches: each is written to standard error and answered
// with its default button.
class ConsolePrompter final : public sys::Prompter {
 public:
  sys::Answer Ask(const sys::Prompt& prompt) override {
    std::cerr << "Q3850C_AP: message box \"" << prompt.caption << "\": " << prompt.text << '\n';
    return sys::ButtonsOf(prompt.buttons).at(static_cast<std::size_t>(prompt.defaultButton));
  }
};

int SaveScreenshot(frontpanel::CCounterApp& app, const QString& file) {
  bool saved = false;
  app.SetPanelRunner([&](frontpanel::CCounterPanelDlg& panel) {
    panel.OnInitDialog();
    panel.show();
    // Let the window be laid out and painted once before it is grabbed.
    QTimer::singleShot(100, &panel, [&] {
      QDir().mkpath(QFileInfo(file).absolutePath());
      saved = panel.grab().save(file, "PNG");
      panel.close();
    });
    panel.exec();
  });
  app.InitInstance();
  if (!saved) {
    std::cerr << "Q3850C_AP: cannot write " << file.toStdString() << '\n';
    return 1;
  }
  std::cout << "Q3850C_AP: panel saved to " << QFileInfo(file).absoluteFilePath().toStdString() << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QString screenshot;
  const QStringList arguments = QApplication::arguments();
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == QLatin1String("--screenshot")) {
      screenshot = i + 1 < arguments.size() ? arguments[++i] : QStringLiteral("out/panel.png");
    } else if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h")) {
      std::cout << "usage: Q3850C_AP [--screenshot FILE]\n";
      return 0;
    } else {
      std::cerr << "Q3850C_AP: unknown option " << arguments[i].toStdString() << '\n';
      return 2;
    }
  }

  ui::QtPrompter windowPrompter;
  ConsolePrompter consolePrompter;
  sys::Prompter& prompter = screenshot.isEmpty() ? static_cast<sys::Prompter&>(windowPrompter)
                                                 : static_cast<sys::Prompter&>(consolePrompter);
  std::string error;
  const std::unique_ptr<visa::Library> library = visa::OpenConfiguredLibrary(&error);
  if (!library) {
    prompter.MessageBox(error, "Q3850C_AP", sys::MB_OK | sys::MB_ICONERROR);
    return 1;
  }
  sys::RealClock clock;
  sys::ProcessEnvironment environment;
  frontpanel::CCounterApp app(*library, prompter, clock, environment);
  frontpanel::PanelSeams seams;
  seams.initFunctionControls = &frontpanel::controls::FunctionControls::InitialisePanel;
  app.SetSeams(std::move(seams));
  if (!screenshot.isEmpty()) return SaveScreenshot(app, screenshot);
  app.InitInstance();
  return 0;
}
