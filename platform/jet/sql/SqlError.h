#pragma once

#include <string>

#include "jet/Error.h"

namespace jet::sql {

// A statement the SQL layer cannot run: a syntax error, a name that is not in the
// tables, or a construct outside the small subset the records need. The text names the
// position or the name so a caller can tell the user what is wrong.
class SqlError : public Error {
 public:
  explicit SqlError(const std::string& text) : Error(Error::Kind::Usage, text) {}
};

}  // namespace jet::sql
