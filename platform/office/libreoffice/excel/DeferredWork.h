#pragma once

#include <functional>
#include <thread>

// Work that an office's callback hands to the thread owning this back end's objects.
//
// The office calls our listeners in two ways. A change our own call made (a cell the
// server writes) comes back on the thread that made the call, nested inside it, where the
// objects may be used. A change the user makes in a visible office (a scroll bar dragged)
// comes on one of the UNO bridge's threads while the owner may be in the middle of its own
// work: that callback must not touch the objects, so it defers its work to the owner,
// which runs it before the next member call of any object of this back end.
namespace office::libreoffice::excel {

void DeferToThread(std::thread::id owner, std::function<void()> work);

// Runs, in the order given, the work deferred to the calling thread; cheap when there is
// none. The work is expected to keep its own failures.
void RunDeferredWork();

}  // namespace office::libreoffice::excel
