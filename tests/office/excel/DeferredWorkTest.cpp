// Work an office callback hands over from a bridge thread runs on the thread it was meant
// for, in order, at that thread's next member call, and only there.
#include <gmock/gmock.h>

#include <string>
#include <thread>
#include <vector>

#include "office/libreoffice/excel/DeferredWork.h"

namespace office::libreoffice::excel {
namespace {

TEST(DeferredWorkTest, WorkRunsOnItsOwnThreadInOrderAndOnce) {
  std::vector<std::string> done;
  const std::thread::id self = std::this_thread::get_id();
  std::thread([&] {
    DeferToThread(self, [&] { done.push_back("first"); });
    DeferToThread(self, [&] { done.push_back("second"); });
    RunDeferredWork();  // not this thread's work
  }).join();
  EXPECT_TRUE(done.empty());
  RunDeferredWork();
  EXPECT_THAT(done, ::testing::ElementsAre("first", "second"));
  RunDeferredWork();
  EXPECT_EQ(done.size(), 2u);
}

TEST(DeferredWorkTest, WorkForAnotherThreadWaitsForThatThread) {
  std::vector<std::thread::id> ranOn;
  std::thread other([&] {
    const std::thread::id me = std::this_thread::get_id();
    std::thread([&] { DeferToThread(me, [&] { ranOn.push_back(std::this_thread::get_id()); }); }).join();
    RunDeferredWork();
  });
  const std::thread::id otherId = other.get_id();
  other.join();
  RunDeferredWork();
  EXPECT_THAT(ranOn, ::testing::ElementsAre(otherId));
}

}  // namespace
}  // namespace office::libreoffice::excel
