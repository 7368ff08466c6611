#pragma once
// Menus on Qt: the items of a menu tree as QMenu actions (captions with
// their shortcut texts, check and radio marks, image-list pictures, owner
// drawing), the popup at a screen point and the menu bar of a form.
#include <QIcon>

#include "platform/vcl/menus.h"

class QMenu;
class QMenuBar;
class TCustomImageList;

namespace vn::vcl {
// A picture of an image list as an icon (grey when disabled); null when none.
QIcon ImageListIcon(const TCustomImageList* images, int index);
TCustomImageList* ImagesOf(const TMenu* menu);
// Fills menu with the items under parent; sub-menus fill when they open.
void FillQMenu(QMenu* menu, TMenuItem* parent);
// The top items of a main menu on a bar.
void FillMenuBar(QMenuBar* bar, TMainMenu* menu);
// The Qt popup: shows the menu at a screen point, runs the choice after it closed.
void ShowPopupMenu(TPopupMenu* menu, int x, int y);
}  // namespace vn::vcl
