#pragma once
// What the clip-art browser offers: the genres of the installed clip art
// (from "Data\Illust\Illust.dat", else the two built-in ones) with the
// colour each genre's pictures may have swapped, and the swap itself.
#include <vector>

#include "platform/gdi/graphic.h"
#include "platform/rtl/string_list.h"

struct TOnePointGenre {
  AnsiString Name;
  AnsiString Dir;  // a content path ("Data\Illust\OnePoint")
  TColor SwapColor = clNone;
  // The genre box's item text.
  AnsiString Item() const { return Name + "," + Dir; }
};

// The genres of the located index file, in file order; the built-in ones
// when it cannot be located.
std::vector<TOnePointGenre> ReadOnePointGenres();
// The text an item of the genre box shows: what comes before its first ",".
AnsiString GenreItemCaption(const AnsiString& Item);
// Dest := Source when there is no swap (SwapColor clNone or equal to
// Chosen); else Source as a 24-bit bitmap with SwapColor replaced by Chosen
// (nothing for an empty Source). A picture's ImageID stays the source's.
void ApplySwapColor(TColor SwapColor, TColor Chosen, TPicture* Source, TPicture* Dest);
