/*
 * Closures wait in one mutex-guarded queue, tagged with the thread that must run them. An atomic
 * flag set under the same lock tells whether anything waits, so a caller with an empty queue
 * returns without locking.
 */
#include "office/libreoffice/excel/DeferredWork.h"

#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace office::libreoffice::excel {
namespace {

struct Deferred {
  std::thread::id owner;
  std::function<void()> work;
};

std::mutex gMutex;
std::vector<Deferred> gQueue;
// Read on every member call: a queue empty for nearly all of them costs no lock.
std::atomic<bool> gWaiting{false};

}  // namespace

void DeferToThread(std::thread::id owner, std::function<void()> work) {
  const std::lock_guard lock(gMutex);
  gQueue.push_back({owner, std::move(work)});
  gWaiting = true;
}

void RunDeferredWork() {
  if (!gWaiting) return;
  std::vector<std::function<void()>> mine;
  {
    const std::lock_guard lock(gMutex);
    const std::thread::id self = std::this_thread::get_id();
    std::erase_if(gQueue, [&](Deferred& deferred) {
      if (deferred.owner != self) return false;
      mine.push_back(std::move(deferred.work));
      return true;
    });
    // Entries of other threads stay queued, and the flag stays true for them.
    gWaiting = !gQueue.empty();
  }
  // Run outside the lock, since work that defers more work takes gMutex again.
  for (const auto& work : mine) work();
}

}  // namespace office::libreoffice::excel
