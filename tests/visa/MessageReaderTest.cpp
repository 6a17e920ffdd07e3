#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>

#include "system/Clock.h"
#include "visa/MessageReader.h"

namespace visa {
namespace {

// Hands out prepared pieces, each with or without END; time-out when none are left.
class PieceSource final : public ByteSource {
 public:
  struct Piece {
    std::string bytes;
    bool end;
  };
  explicit PieceSource(std::deque<Piece> pieces, ViStatus whenEmpty = VI_ERROR_TMO)
      : m_pieces(std::move(pieces)), m_whenEmpty(whenEmpty) {}

  ViStatus Receive(std::size_t /*wanted*/, const Deadline& /*deadline*/, std::string& bytes,
                   bool& end) override {
    if (m_pieces.empty()) {
      return m_whenEmpty;
    }
    bytes += m_pieces.front().bytes;
    end = m_pieces.front().end;
    m_pieces.pop_front();
    return VI_SUCCESS;
  }

 private:
  std::deque<Piece> m_pieces;
  ViStatus m_whenEmpty;
};

struct ReadCase {
  const char* name;
  std::deque<PieceSource::Piece> pieces;
  IoSettings settings;
  std::vector<ViUInt32> counts;  // one read per count
  std::vector<std::pair<ViStatus, std::string>> expected;
};

IoSettings TermChar(char c) {
  IoSettings settings;
  settings.termCharEnabled = true;
  settings.termChar = static_cast<ViUInt8>(c);
  return settings;
}

IoSettings SuppressEnd() {
  IoSettings settings;
  settings.suppressEnd = true;
  return settings;
}

class MessageReaderRules : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MessageReaderRules, EndsEachReadOnTheRightByte) {
  const ReadCase& test = GetParam();
  PieceSource source(test.pieces);
  MessageReader reader;
  for (std::size_t i = 0; i < test.counts.size(); ++i) {
    std::string buffer(test.counts[i], '\0');
    ViUInt32 returned = 99;
    const ViStatus status =
        reader.Read(source, reinterpret_cast<ViByte*>(buffer.data()), test.counts[i],
                    test.settings, std::nullopt, returned);
    buffer.resize(returned);
    EXPECT_EQ(status, test.expected[i].first) << test.name << " read " << i;
    EXPECT_EQ(buffer, test.expected[i].second) << test.name << " read " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageReaderRules,
    ::testing::Values(
        ReadCase{"END ends the read", {{"+1.0E+07\n", true}}, {}, {64},
                 {{VI_SUCCESS, "+1.0E+07\n"}}},
        ReadCase{"answer in pieces", {{"+1.0", false}, {"E+07\n", true}}, {}, {64},
                 {{VI_SUCCESS, "+1.0E+07\n"}}},
        ReadCase{"count fills before END",
                 {{"0123456789", true}}, {}, {4, 4, 4},
                 {{VI_SUCCESS_MAX_CNT, "0123"}, {VI_SUCCESS_MAX_CNT, "4567"}, {VI_SUCCESS, "89"}}},
        // END on the last requested byte is END, not "more may follow".
        ReadCase{"END on the last byte of the count", {{"0123", true}}, {}, {4},
                 {{VI_SUCCESS, "0123"}}},
        ReadCase{"term char", {{"a\nb\n", false}}, TermChar('\n'), {64, 64},
                 {{VI_SUCCESS_TERM_CHAR, "a\n"}, {VI_SUCCESS_TERM_CHAR, "b\n"}}},
        ReadCase{"END wins over the term char on the same byte", {{"a\n", true}},
                 TermChar('\n'), {64}, {{VI_SUCCESS, "a\n"}}},
        ReadCase{"term char beyond the count", {{"abcdef\n", false}}, TermChar('\n'), {3, 64},
                 {{VI_SUCCESS_MAX_CNT, "abc"}, {VI_SUCCESS_TERM_CHAR, "def\n"}}},
        ReadCase{"no term char without the attribute", {{"a\nb", false}}, {}, {64},
                 {{VI_ERROR_TMO, "a\nb"}}},
        ReadCase{"suppressed END", {{"ab", true}, {"cd", true}}, SuppressEnd(), {3, 64},
                 {{VI_SUCCESS_MAX_CNT, "abc"}, {VI_ERROR_TMO, "d"}}},
        ReadCase{"nothing arrives", {}, {}, {64}, {{VI_ERROR_TMO, ""}}},
        ReadCase{"count zero does no I/O", {{"x", true}}, {}, {0, 8},
                 {{VI_SUCCESS_MAX_CNT, ""}, {VI_SUCCESS, "x"}}}),
    [](const ::testing::TestParamInfo<ReadCase>& param) {
      std::string name = param.param.name;
      for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
      }
      return name;
    });

TEST(MessageReader, ConnectionLossReturnsWhatArrivedBefore) {
  PieceSource source({{"+1.0E", false}}, VI_ERROR_CONN_LOST);
  MessageReader reader;
  std::string buffer(64, '\0');
  ViUInt32 returned = 0;
  EXPECT_EQ(reader.Read(source, reinterpret_cast<ViByte*>(buffer.data()), 64, IoSettings{},
                        std::nullopt, returned),
            VI_ERROR_CONN_LOST);
  EXPECT_EQ(returned, 5u);
}

TEST(MessageReader, DiscardForgetsBufferedBytesAndTheirEnd) {
  PieceSource source({{"stale\n", true}, {"fresh\n", true}});
  MessageReader reader;
  std::string buffer(2, '\0');
  ViUInt32 returned = 0;
  ASSERT_EQ(reader.Read(source, reinterpret_cast<ViByte*>(buffer.data()), 2, IoSettings{},
                        std::nullopt, returned),
            VI_SUCCESS_MAX_CNT);
  reader.Discard();
  buffer.assign(64, '\0');
  EXPECT_EQ(reader.Read(source, reinterpret_cast<ViByte*>(buffer.data()), 64, IoSettings{},
                        std::nullopt, returned),
            VI_SUCCESS);
  EXPECT_EQ(buffer.substr(0, returned), "fresh\n");
}

}  // namespace
}  // namespace visa
