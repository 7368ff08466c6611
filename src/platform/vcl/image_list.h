#pragma once
// Image lists: small pictures of one size for menus, tool bars, list and
// tree views. A strip wider than the list's width is cut into pictures from
// the left; a masked add makes every pixel of the mask colour transparent
// (AddStrip takes the colour of pixel (0, 0)).
#include <vector>

#include "platform/classes/component.h"
#include "platform/gdi/canvas.h"
#include "platform/gdi/dib.h"

class TBitmap;

class TCustomImageList : public TComponent {
  VN_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* owner = nullptr);
  ~TCustomImageList() override;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  // Changing the size clears the list.
  void SetWidth(int Value);
  void SetHeight(int Value);
  int Count() const { return static_cast<int>(FImages.size()); }

  // The pictures cut from image (mask: white where transparent; none: opaque).
  // Returns the index of the first one, -1 when none was added.
  int Add(const TBitmap* image, const TBitmap* mask);
  int AddMasked(const TBitmap* image, TColor maskColor);
  int AddStrip(const TBitmap* image);
  void Delete(int index);
  void Clear();
  // Draws picture index at (x, y); a disabled one in grey.
  void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true) const;
  // The picture on the list's background colour (opaque), into image.
  void GetBitmap(int index, TBitmap* image) const;
  // The picture as 32-bit pixels with alpha 0 where transparent.
  const vn::Dib* Image(int index) const;
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }

 private:
  void Change();
  int FWidth = 16, FHeight = 16;
  std::vector<vn::Dib> FImages;  // 32 bits, alpha 0 or 255
  TNotifyEvent FOnChange;
};

class TImageList : public TCustomImageList {
  VN_CLASS(TImageList, TCustomImageList)
 public:
  explicit TImageList(TComponent* owner = nullptr) : TCustomImageList(owner) {}
};
