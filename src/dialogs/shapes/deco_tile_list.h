#pragma once
// The list of tiles of the decorative line dialog: one 320 x 50 panel per
// tile of a pack, a scroll bar, the selected panel highlighted. Kept apart
// from the layout headers, whose scroll-bar kinds are the widget layer's.
#include <functional>

class TComponent;
class TWinControl;
class TImagePack;
class TPanelList;
class TPanelEx;

class TDecoTileList {
 public:
  // Bar: the standard scroll bar the caller placed right of the list.
  TDecoTileList(TWinControl* Parent, TComponent* Owner, TImagePack* Pack, TWinControl* Bar, int L, int T);
  ~TDecoTileList();
  void SetCount(int Value);
  int Selected() const;
  void Select(int Index);
  // A click on a tile, and a double click.
  std::function<void(int Index)> OnPick;
  std::function<void()> OnChoose;
  TPanelList* PanelList1;

 private:
  TPanelEx* FReference;
};
