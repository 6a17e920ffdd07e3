#pragma once

namespace ui {

// Shows the wait cursor over the whole application for the life of the object and puts
// the previous cursor back at its end, also when the work in between throws.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
