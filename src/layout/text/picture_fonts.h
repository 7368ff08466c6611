#pragma once
// Picture fonts: a 64-letter alphabet drawn with pictures instead of glyphs.
// All fonts share one pack of the installed picture-font files; font n takes
// its glyphs from the n-th run of 64 pictures.
#include <cstdint>
#include <memory>

#include "base/change_notification.h"
#include "graphics/image_packs.h"
#include "platform/classes/persistent.h"
#include "platform/gdi/canvas.h"

// "A".."Z", "a".."z", "0".."9", "!", "?".
constexpr const char* ImageFontAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!?";
// Index in the alphabet, -1 for any other byte.
int ImageFontCharIndex(char Ch);
// Picture of a character in a pack of Count pictures, -1 when there is none
// (an empty pack, an unknown character).
int ImageFontGlyphIndex(int32_t FontNo, int CharIndex, int Count);

// The pack shared by all picture fonts, made on first use from every file
// below the picture-font folder.
TImagePack& ImageFontPack();
// Frees the pack; the next use lists the folder again.
void ReleaseImageFontPack();

class TImageFont : public TPersistent {
  VN_CLASS(TImageFont, TPersistent)
 public:
  TImageFont();
  ~TImageFont() override;

  int32_t FontNo() const { return FFontNo; }
  void SetFontNo(int32_t Value);
  // Document units when a layout object uses the font.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t Value);

  // Listeners hear NK_Changed after every change.
  IBroadcaster* Broadcaster() { return FNotify->AsBroadcaster(); }
  IChangeNotify* ChangeNotify() { return FNotify->AsChangeNotify(); }
  void Changed() { FNotify->Changed(); }

  // Unknown characters (and characters without a picture): Height div 3 wide.
  void CharSize(char Ch, TSize& Size);
  // The width drawn; an unknown character draws nothing and gives Height.
  int DrawChar(TCanvas& Canvas, int X, char Ch, int Y);
  void TextOut(TCanvas& Canvas, int X, int Y, const AnsiString& Text);
  void TextExtent(const AnsiString& Text, TSize& Size);
  // Loads the font's first glyph.
  void Preload();

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  int GlyphOf(char Ch);

  int32_t FFontNo = 0;
  std::unique_ptr<TChangeNotify> FNotify;
  int32_t FHeight = 16;
};
