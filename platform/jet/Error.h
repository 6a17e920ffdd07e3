#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace jet {

// The one exception the engine throws. The text is meant for the user ("file missing",
// "not a Jet 4.0 file", "damaged page 12: row 3 extends past the page"); the kind lets a
// caller tell a damaged file from an I/O failure without parsing the text.
class Error : public std::runtime_error {
 public:
  enum class Kind {
    FileMissing,   // the path does not name an existing file
    FileExists,    // a new database was asked for where a file already is
    NotJet4,       // the file is not a Jet 4.0 database
    Damaged,       // a structure in the file contradicts the format
    Unsupported,   // a valid file using a feature the engine does not handle
    Io,            // the operating system refused a read, write or sync
    Usage,         // the caller asked for something impossible (wrong value type, ...)
  };

  Error(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}

  Kind GetKind() const { return m_kind; }

 private:
  Kind m_kind;
};

// "damaged page N: what" - the form every structural fault takes, so the user can tell
// which page of the file is broken.
[[noreturn]] inline void ThrowDamaged(std::uint32_t page, std::string_view what) {
  throw Error(Error::Kind::Damaged,
              "damaged page " + std::to_string(page) + ": " + std::string(what));
}

}  // namespace jet
