// Opens arbitrary bytes as a Jet database and reads everything the reader can reach:
// header, catalog, every table definition and every row. Any outcome but a jet::Error or
// a clean finish (crash, hang, sanitizer report, other exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jet/DatabaseReader.h"
#include "jet/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const jet::DatabaseReader db = jet::DatabaseReader::FromBytes(std::vector<std::uint8_t>(data, data + size));
    for (const jet::CatalogEntry& entry : db.Tables()) {
      try {
        const jet::TableDefinition table = db.ReadTable(entry);
        jet::TableScanner scanner = db.Scan(table);
        for (std::vector<jet::Value> row; scanner.Next(row);) {
        }
      } catch (const jet::Error&) {
        // One damaged table does not stop the others from being read.
      }
    }
  } catch (const jet::Error&) {
  }
  return 0;
}
