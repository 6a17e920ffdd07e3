#pragma once

#include <cstdint>

namespace jet::dao {

// Field types, with DAO's names and numbers (the numbers are Jet's column type codes).
enum DataTypeEnum : int {
  dbBoolean = 1,
  dbByte = 2,
  dbInteger = 3,
  dbLong = 4,
  dbCurrency = 5,
  dbSingle = 6,
  dbDouble = 7,
  dbDate = 8,
  dbBinary = 9,
  dbText = 10,
  dbLongBinary = 11,
  dbMemo = 12,
  dbGUID = 15,
};

// Recordset types. Only dynasets are offered: the records open nothing else.
enum RecordsetTypeEnum : int {
  dbOpenTable = 1,
  dbOpenDynaset = 2,
  dbOpenSnapshot = 4,
  dbOpenForwardOnly = 8,
};

// CreateDatabase options: the file format version and encryption.
enum DatabaseTypeEnum : int {
  dbEncrypt = 2,
  dbDecrypt = 4,
  dbVersion10 = 1,
  dbVersion11 = 8,
  dbVersion20 = 16,
  dbVersion30 = 32,
  dbVersion40 = 64,
};

// The general sort order with code page 1252, which record files are made with.
inline constexpr char dbLangGeneral[] = ";LANGID=0x0409;CP=1252;COUNTRY=0";

}  // namespace jet::dao
