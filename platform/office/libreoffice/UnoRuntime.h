#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <rtl/ustring.hxx>

namespace office::libreoffice {

// This process's own UNO runtime (type library, bridges, connectors), bootstrapped from the
// installation in `programFolder` at the first call and kept to the end of the process.
// Error 1004 when the runtime cannot start.
//
// The runtime learns the installation from URE_BOOTSTRAP, which must name the office's
// fundamentalrc: with the URE's types alone, the bridge cannot map the office's
// interfaces and crashes at the first call. It is set here unless the caller already set it.
// SIGPIPE is ignored from then on, unless the program handles it (see UnoRuntime.cpp).
css::uno::Reference<css::uno::XComponentContext> LocalContext(const std::filesystem::path& programFolder);

// Texts between our UTF-8 strings and UNO's UTF-16 ones.
rtl::OUString ToUno(std::string_view text);
std::string FromUno(const rtl::OUString& text);

// One named argument of a UNO call ("Hidden", "FilterName", ...).
css::beans::PropertyValue Property(const char* name, css::uno::Any value);

}  // namespace office::libreoffice
