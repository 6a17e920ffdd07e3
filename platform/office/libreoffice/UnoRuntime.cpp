#include "office/libreoffice/UnoRuntime.h"

#include <signal.h>

#include <cstdlib>
#include <mutex>
#include <utility>

#include <cppuhelper/bootstrap.hxx>

#include "office/libreoffice/OfficeFailure.h"

#if defined(__SANITIZE_ADDRESS__)
// The UNO type library caches every type description it builds for the life of the
// process; interface descriptions refer to each other in cycles, which the leak checker
// reports at exit as lost. The hook is the leak checker's own way to be told: only
// allocations made inside the type library (libuno_cppu) are passed over.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libuno_cppu.so\n"; }
#endif

namespace office::libreoffice {
namespace {

// The URP bridge writes to its socket without MSG_NOSIGNAL: a write that races with the
// office closing its end raises SIGPIPE, whose default action ends the whole program.
// Ignored, the write fails with EPIPE and the call with a DisposedException. A handler the
// program installed itself is left alone.
void IgnoreBrokenPipes() {
  struct sigaction current {};
  if (::sigaction(SIGPIPE, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

css::uno::Reference<css::uno::XComponentContext> LocalContext(const std::filesystem::path& programFolder) {
  // Deliberately never released: the runtime cannot be torn down while bridge threads may
  // still run, and a context released at exit leaves a cycle (context, service manager)
  // that leak checkers report. A static pointer keeps it reachable instead.
  static css::uno::Reference<css::uno::XComponentContext>* context = nullptr;
  static std::mutex once;
  std::lock_guard lock(once);
  if (context == nullptr) {
    const std::string bootstrap = "vnd.sun.star.pathname:" + (programFolder / "fundamentalrc").string();
    ::setenv("URE_BOOTSTRAP", bootstrap.c_str(), 0);
    IgnoreBrokenPipes();
    try {
      context = new css::uno::Reference<css::uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    } catch (const css::uno::Exception& error) {
      throw OfficeFailure("cannot start the UNO runtime of " + programFolder.string() + ": " + FromUno(error.Message));
    }
  }
  return *context;
}

rtl::OUString ToUno(std::string_view text) {
  return rtl::OUString(text.data(), static_cast<sal_Int32>(text.size()), RTL_TEXTENCODING_UTF8);
}

std::string FromUno(const rtl::OUString& text) {
  const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
  return std::string(bytes.getStr(), static_cast<std::size_t>(bytes.getLength()));
}

css::beans::PropertyValue Property(const char* name, css::uno::Any value) {
  css::beans::PropertyValue property;
  property.Name = rtl::OUString::createFromAscii(name);
  property.Value = std::move(value);
  return property;
}

}  // namespace office::libreoffice
