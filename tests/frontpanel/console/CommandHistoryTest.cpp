/*
 * Checks how RememberText maintains the list of sent texts: newest first, each text once, and no
 * more than twenty. The tests feed it a sequence of texts and compare the whole resulting list, so
 * a wrong order fails as surely as a wrong entry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontpanel/console/CommandHistory.h"

namespace frontpanel::console {
namespace {

// Takes the texts in the order they were sent, oldest first, and returns them the other way round,
// with repeats merged.
std::vector<std::string> Remembered(const std::vector<std::string>& sent) {
  std::vector<std::string> history;
  for (const std::string& text : sent) RememberText(history, text);
  return history;
}

std::vector<std::string> Numbered(int first, int last) {  // "C<last>" ... "C<first>", newest first
  std::vector<std::string> texts;
  for (int i = last; i >= first; --i) texts.push_back("C" + std::to_string(i));
  return texts;
}

TEST(CommandHistoryTest, KeepsEachTextOnceNewestFirst) {
  struct Case {
    const char* name;
    std::vector<std::string> sent;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases{
      {"the same text three times", {"*IDN?", "*IDN?", "*IDN?"}, {"*IDN?"}},
      {"an older text sent again moves to the front", {"A", "B", "C", "A"}, {"A", "C", "B"}},
      {"the comparison is case-sensitive", {"*IDN?", "*idn?"}, {"*idn?", "*IDN?"}},
      {"an empty text is remembered like any other", {"A", "", ""}, {"", "A"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Remembered(c.sent), c.expected) << c.name;
}

TEST(CommandHistoryTest, KeepsTheTwentyNewest) {
  // Twenty-one texts are one too many, so C1, the oldest, drops out and C21 to C2 remain.
  std::vector<std::string> sent = Numbered(1, 21);
  std::reverse(sent.begin(), sent.end());  // C1 sent first
  EXPECT_EQ(Remembered(sent), Numbered(2, 21));

  // A full history that sends one of its own texts again loses nothing.
  std::vector<std::string> history = Numbered(2, 21);
  // C2 is the last of the twenty entries. Moving it to the front leaves the size at twenty and
  // makes C3 the last.
  RememberText(history, "C2");
  ASSERT_EQ(history.size(), kHistoryLimit);
  EXPECT_EQ(history.front(), "C2");
  EXPECT_EQ(history.back(), "C3");
}

}  // namespace
}  // namespace frontpanel::console
