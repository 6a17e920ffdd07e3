// The writer opening damaged files: usage maps, data pages and index pages taken from the
// input must give jet::Error or a correct change, never a crash, hang or stray write.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jet/CatalogWriter.h"
#include "jet/Error.h"
#include "jet/IndexLeaf.h"
#include "jet/PageStore.h"
#include "jet/TableWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::uint32_t kPages = 4;  // 0: index leaf, 1: usage maps, 2: TDEF, 3: data
  jet::MemoryPageStore store;
  for (std::uint32_t p = 0; p < kPages; ++p) {
    std::vector<std::uint8_t> page(jet::kPageSize, 0);
    const std::size_t from = p * jet::kPageSize;
    for (std::size_t i = 0; i < jet::kPageSize && from + i < size; ++i) page[i] = data[from + i];
    store.Write(p, 0, page);
  }
  try {
    jet::ReadLeafEntries(store.ReadPage(0), 0);
  } catch (const jet::Error&) {
  }
  try {
    jet::TableDefinition table = jet::CatalogWriter::DefineUserTable(
        "t", {{"v", jet::ColumnType::Double}, {"s", jet::ColumnType::Text, 10}});
    table.tdefPage = 2;
    table.ownedMap = {1, 0};
    table.freeMap = {1, 1};
    jet::TableWriter writer(store, table);
    const std::vector<jet::Value> row{jet::Value::FromDouble(1.5), jet::Value::FromText("abc")};
    const jet::RowPointer where = writer.Append(row);
    writer.Update(where, row);
    writer.Update({3, size > 0 ? data[0] : std::uint8_t{0}}, row);
  } catch (const jet::Error&) {
  }
  return 0;
}
