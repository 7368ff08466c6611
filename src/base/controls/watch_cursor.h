#pragma once
// The hourglass for the length of a scope: the screen's cursor is saved and
// the hourglass shown until the returned reference is released.
#include "base/interface_base.h"
#include "platform/vcl/controls.h"

class TWatchCursor : public TInterfacedObjectEx {
 public:
  TWatchCursor();
  ~TWatchCursor() override;
  TCursor SavedCursor() const { return FSavedCursor; }

 private:
  TCursor FSavedCursor;
};

IPtr<IUnknown> ShowWatchCursor();
