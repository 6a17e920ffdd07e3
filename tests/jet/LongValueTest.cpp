// Long values spread over LVAL records on other pages: one record, and a chain of records
// linked page to page (the real files only hold inline and one-record values).
#include "jet/LongValueReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "jet/Error.h"
#include "jet/Format.h"
#include "jet/PageFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

// A file of `pages` pages where page n (n >= 1) is an LVAL data page holding records[n-1]
// as its rows 0, 1, ...
Bytes FileWithRecords(const std::vector<std::vector<Bytes>>& records) {
  Bytes file((records.size() + 1) * jet::kPageSize, 0);
  for (std::size_t n = 1; n <= records.size(); ++n) {
    std::uint8_t* page = file.data() + n * jet::kPageSize;
    page[0] = static_cast<std::uint8_t>(jet::PageType::Data);
    page[1] = 0x01;
    Put32(page + jet::datapage::kOwner, jet::datapage::kOwnerLongValue);
    page[jet::datapage::kRowCount] = static_cast<std::uint8_t>(records[n - 1].size());
    std::size_t end = jet::kPageSize;
    for (std::size_t r = 0; r < records[n - 1].size(); ++r) {
      const Bytes& record = records[n - 1][r];
      end -= record.size();
      std::memcpy(page + end, record.data(), record.size());
      page[jet::datapage::kRowTable + 2 * r] = static_cast<std::uint8_t>(end);
      page[jet::datapage::kRowTable + 2 * r + 1] = static_cast<std::uint8_t>(end >> 8);
    }
  }
  return file;
}

Bytes Record(std::uint32_t next, const std::string& chunk) {
  Bytes record(4);
  Put32(record.data(), next);
  record.insert(record.end(), chunk.begin(), chunk.end());
  return record;
}

Bytes Header(std::uint32_t lengthAndKind, std::uint32_t pointer) {
  Bytes header(12, 0);
  Put32(header.data(), lengthAndKind);
  Put32(header.data() + 4, pointer);
  return header;
}

std::string Read(const Bytes& file, const Bytes& field) {
  const jet::PageFile pages = jet::PageFile::FromBytes(file);
  jet::LongValueReader reader(pages);
  const jet::Bytes value = reader.Read(field, 9);
  return std::string(value.begin(), value.end());
}

TEST(LongValue, ReadsOneRecordAndChainsAcrossPages) {
  // "Hello, world!" in three links: page 1 row 1 -> page 2 row 0 -> page 1 row 0.
  const Bytes file = FileWithRecords({
      {Record(0, "d!"), Record(2u << 8, "Hello, ")},
      {Record((1u << 8) | 0, "worl")},
  });
  EXPECT_EQ(Read(file, Header(13, (1u << 8) | 1)), "Hello, world!");
  // Only as much as the header's length is taken, even when the chain holds more.
  EXPECT_EQ(Read(file, Header(9, (1u << 8) | 1)), "Hello, wo");

  const Bytes single = FileWithRecords({{Bytes{'M', 'e', 'm', 'o', ' ', 'x'}}});
  EXPECT_EQ(Read(single, Header(4 | jet::longvalue::kSingleRecord, 1u << 8)), "Memo");
  EXPECT_EQ(Read(single, Bytes{1, 2, 3}), "");  // shorter than a header: empty value
}

TEST(LongValue, ChainsThatEndEarlyOrLoopAreDamage) {
  const Bytes file = FileWithRecords({{Record(0, "abc"), Record(1u << 8 | 1, "xyz")}});
  const struct {
    const char* name;
    Bytes field;
    const char* message;
  } cases[] = {
      {"chain ends before the length", Header(10, 1u << 8), "damaged page 9: long value chain ends after 3 of 10 bytes"},
      {"record links to itself", Header(10, (1u << 8) | 1), "damaged page 1: long value chain returns to row 1"},
      {"single record shorter than the length", Header(50 | jet::longvalue::kSingleRecord, 1u << 8),
       "damaged page 1: 50-byte field"},
      {"pointer to a page that is not there", Header(5, 7u << 8), "damaged page 7: lies beyond"},
  };
  for (const auto& c : cases) {
    try {
      Read(file, c.field);
      ADD_FAILURE() << c.name;
    } catch (const jet::Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.name << ": " << e.what();
    }
  }
}

}  // namespace
