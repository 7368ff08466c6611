#pragma once
// The profile dialog the layout window's profile command opens. Empty: the
// registration window. Tests answer it here, since the first start presses
// that command before they hold the window.
#include <functional>

#include "platform/com/guid.h"

class TComponent;
class TProfileInfo2;
enum TProfileChoice : int;  // editor/profile_form.h; 0 is pcKept

using TProfileDialogHook =
    std::function<TProfileChoice(TComponent* Owner, TProfileInfo2& DocumentProfile, const GUID* FieldGuid)>;
TProfileDialogHook& ProfileDialogHook();
