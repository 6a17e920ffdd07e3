/*
 * Turns create and open calls into Database objects. The arguments are checked first, then the
 * storage engine makes or opens the file, and Connect ties the resulting access object to its path
 * in the Connection that the Database and the objects opened from it share. Because the checks run
 * before the storage call, a refused locale, option or connect string leaves the disk untouched.
 */
#include "jet/dao/DBEngine.h"

#include <memory>
#include <string>

#include "jet/dao/Connection.h"
#include "jet/dao/DaoError.h"

namespace jet::dao {
namespace {

// The locale is ";LANGID=0x....;CP=....;COUNTRY=..": every part "key=value" after a ';'.
void CheckLocale(std::string_view locale) {
  // The size test must stay first, because front() on an empty view is undefined. The search is
  // case-sensitive, so ";langid=0x0409" is refused here.
  const bool valid = locale.size() > 1 && locale.front() == ';' &&
                     locale.find("LANGID=") != std::string_view::npos;
  if (!valid) {
    throw DaoError(daoerror::kInvalidArgument,
                   "Invalid locale '" + std::string(locale) + "'; use a collating order such as " +
                       dbLangGeneral + ".");
  }
}

std::shared_ptr<Connection> Connect(const std::filesystem::path& path,
                                    std::unique_ptr<DatabaseAccess> access) {
  auto connection = std::make_shared<Connection>();
  connection->path = path;
  connection->access = std::move(access);
  return connection;
}

}  // namespace

Database DBEngine::CreateDatabase(const std::filesystem::path& path, std::string_view locale,
                                  int options) {
  CheckLocale(locale);
  // The whole value is compared, not single bits: dbVersion40 with dbEncrypt added is 64 + 2 = 66
  // and is refused.
  if (options != 0 && options != dbVersion40) {
    throw DaoError(daoerror::kUnsupported, "Only Jet 4.0 databases (dbVersion40) without "
                                           "encryption can be created; options were " +
                                               std::to_string(options) + ".");
  }
  return Database(Connect(path, m_storage.Create(path, locale)));
}

Database DBEngine::OpenDatabase(const std::filesystem::path& path, bool exclusive, bool readOnly,
                                std::string_view connect) {
  if (!connect.empty()) {
    throw DaoError(daoerror::kUnsupported,
                   "Connect strings are not supported (got '" + std::string(connect) + "').");
  }
  return Database(Connect(path, m_storage.Open(path, exclusive, readOnly)));
}

}  // namespace jet::dao
