#pragma once

#include <string>

#include "jet/Error.h"

namespace jet::dao {

// A DAO call made in a state or with arguments that cannot work ("No current record.").
// Number() is the DAO error number a caller of the original interface would test for.
class DaoError : public Error {
 public:
  DaoError(int number, const std::string& text) : Error(Error::Kind::Usage, text), m_number(number) {}
  int Number() const { return m_number; }

 private:
  int m_number;
};

// The DAO error numbers this layer raises.
namespace daoerror {
inline constexpr int kTableExists = 3010;
inline constexpr int kNoCurrentRecord = 3021;
inline constexpr int kReadOnly = 3027;
inline constexpr int kUpdateWithoutEdit = 3020;
inline constexpr int kFieldTooSmall = 3163;
inline constexpr int kFieldDefinedTwice = 3191;
inline constexpr int kItemNotFound = 3265;
inline constexpr int kNoFieldDefined = 3264;
inline constexpr int kInvalidArgument = 3001;
inline constexpr int kObjectClosed = 3420;
inline constexpr int kConversion = 3421;
inline constexpr int kUnsupported = 3251;
}  // namespace daoerror

}  // namespace jet::dao
