#pragma once
// Picture files as the windows load them: the Photo CD dialog, JPEG files in
// CMYK, the picture size limit and the pixel budget; the utilities' own
// bitmap class and colour swatches.
#include <cstdint>
#include <functional>

#include "graphics/formats/safe_bitmap.h"
#include "platform/gdi/graphic.h"

// The bitmap class of these utilities: the safe bitmap, stored under the
// framework bitmap's class name.
class TUtilityBitmap : public TSafetyBitmap {
  VN_CLASS(TUtilityBitmap, TSafetyBitmap)
};

// The largest width or height a loaded picture keeps (the largest Integer
// unless set): a larger one is shrunk to fit.
int PictureSizeLimit();
void SetPictureSizeLimit(int Value);

// The Photo CD dialog: shown modally for FileName, it fills Picture and
// answers True when it ends with OK. Installed by the dialogs; without one a
// Photo CD file is not loaded, as when the dialog is cancelled.
using TPhotoCDDialogHook = std::function<bool(TComponent* Owner, const AnsiString& FileName, TPicture& Picture)>;
void SetPhotoCDDialogHook(TPhotoCDDialogHook Hook);

// Loads FileName into Picture: a Photo CD file through its dialog; a JPEG in
// CMYK or YCCK turned into an RGB JPEG; a JPEG beyond the pixel budget
// decoded at the smallest reduction that fits. The picture's ImageID becomes
// FileName, and a picture beyond the size limit or the budget is shrunk.
// False, with Picture unchanged, when the dialog was cancelled; any failure
// raises "イメージの読み込みに失敗しました".
bool LoadPictureFile(TComponent* Owner, TPicture* Picture, const AnsiString& FileName);
// Metafiles that only Windows 9x had to load another way: False here.
bool LoadMetafileCompat(TPicture* Picture, const AnsiString& FileName);
// The picture becomes a 24-bit bitmap of its size fitted into the size
// limit and the pixel budget.
void ShrinkPictureToLimit(TPicture* Picture);
// A new 24-bit bitmap of Width x Height showing Color with a grey outline,
// on white (on black for white itself); the caller owns it.
TUtilityBitmap* CreateColorSwatchBitmap(TColor Color, int Width, int Height);

namespace vn::graphics {
const AnsiString& PictureLoadFailedMessage();
// The size of Width x Height scaled down, proportions kept, until the pixel
// budget holds it (unchanged when it does already).
TSize FitSizeToBudget(int Width, int Height);
// Reads the setting "ImagePixelLimit" (pixels; the default budget when
// missing) into the pixel budget.
void ApplyPictureBudgetSetting();
}  // namespace vn::graphics
