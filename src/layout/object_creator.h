#pragma once
// The object creator: the designer that turns an insert tool name into a
// new layout object on a draw site, and a class name into a new object
// while streams are read. Also the registration of the layout classes that
// streams may name, with the old names read as current classes.
#include <functional>

#include "layout/site/designers.h"

class TLOCreator : public TDODesigner {
 public:
  // A new unowned object for a tool or class name; null for an unknown one.
  TComponent* CreateComponent(const AnsiString& Name) override;
  bool InsertObject(TDrawSite* Site, const AnsiString& Tool) override;
};

// What the creator asks of the editing windows: the active layout window's
// new-object hook (default style, popup menu, face) and the reset of its
// move modes after an insertion. Both may stay empty.
struct TLOCreatorHooks {
  std::function<void(TDrawObject*)> NewObject;
  std::function<void()> ResetMoveModes;
};
TLOCreatorHooks& LOCreatorHooks();
// The layout window that becomes active installs its style for new objects
// as the NewObject hook; a null handler clears it, but only for the window
// that installed it (another may have become active since).
void SetNewObjectStyleHandler(const void* Owner, std::function<void(TDrawObject*)> Handler);

// Places a new object, which it takes over (also when it fails): owned by
// the site, optionally edited first (cancelled: freed, false), then either
// dragged into shape or placed in view with an undo step "追加" and selected.
bool InsertNewObject(TDrawSite* Site, TDrawObject* Obj, bool EditFirst, bool DragCreate);

// The layout classes that exist, and the aliases "TLOBackImage",
// "TLODecoLine", "TLOText" and "TLOImage". Idempotent.
void RegisterLayoutClasses();
