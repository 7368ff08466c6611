/*
 * Turns characters into pictures of one shared pack and draws them scaled to the font's height. A
 * character becomes an alphabet index, then a picture number that depends on the font number and
 * the pack's size, and measuring and drawing both go through GlyphOf for it. The pack is filled
 * from the sorted files of the font folder at first use and stays until ReleaseImageFontPack.
 * Because the numbering rests on file order, adding or removing a file can change the letters of
 * existing fonts.
 */
#include "layout/text/picture_fonts.h"

#include <cstring>
#include <filesystem>

#include "base/app_frame.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/streams.h"

namespace {
std::unique_ptr<TFileImagePack>& PackHolder() {
  static std::unique_ptr<TFileImagePack> pack;
  return pack;
}

// A macro that fails or expands to nothing falls back to "Font". An absolute path counts only if
// it exists, and any other is looked up by the application frame. An empty result leaves the pack
// without pictures.
AnsiString ImageFontFolder() {
  AnsiString folder;
  try {
    folder = AppExpandMacros("$(ImageFontFolder:inessential)");
  } catch (const Exception&) {
    folder.clear();
  }
  // The content folder is "$(ExeDir)Data/" already.
  if (folder.empty()) folder = "Font";
  if (folder[0] == '/') return DirectoryExists(folder) ? folder : AnsiString();
  TAppFrame* frame = AppFrame();
  return frame ? frame->LocateContentFile(folder, "飾り文字データ"_sj) : AnsiString();
}

// The error-code overloads end the walk quietly instead of throwing. Each entry has its own code,
// so a file whose type cannot be read is skipped and the walk goes on.
void ListFilesBelow(const AnsiString& Folder, TStringList& Files) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::recursive_directory_iterator end;
  for (fs::recursive_directory_iterator it(vn::SysPath(Folder), fs::directory_options::skip_permission_denied, ec);
       !ec && it != end; it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2) && !ec2) Files.Add(vn::Utf8ToSjis(it->path().string()));
  }
}
}  // namespace

int ImageFontCharIndex(char Ch) {
  // strchr also finds the closing zero of the alphabet, which would give index 64, one past the
  // last letter.
  if (Ch == '\0') return -1;
  const char* at = std::strchr(ImageFontAlphabet, Ch);
  return at ? int(at - ImageFontAlphabet) : -1;
}

// With 128 pictures, "A" (index 0) of font 2 is 0 + 128 - 64 = 64, and font 3 gives 128 and wraps
// to 0. Font 0 gives -64, whose remainder is raised by 128 to 64.
int ImageFontGlyphIndex(int32_t FontNo, int CharIndex, int Count) {
  if (CharIndex < 0 || Count <= 0) return -1;
  // 64 bits and a positive remainder: font numbers come from documents.
  const int64_t n = int64_t(CharIndex) + int64_t(FontNo) * 64 - 64;
  const int64_t m = n % Count;
  return int(m < 0 ? m + Count : m);
}

TImagePack& ImageFontPack() {
  std::unique_ptr<TFileImagePack>& pack = PackHolder();
  if (!pack) {
    auto p = std::make_unique<TFileImagePack>();
    p->SetCacheLimit(64);
    p->Transparent = true;
    p->TransparentColor = TColor(0xF0F0F0);
    TStringList files;
    // Sorting makes picture numbers independent of the order in which the directory is read. Equal
    // names are kept, since dropping one would shift the numbers after it.
    files.SetSorted(true);
    files.SetDuplicates(dupAccept);
    const AnsiString folder = ImageFontFolder();
    if (!folder.empty()) ListFilesBelow(folder, files);
    p->FileList().Assign(files);
    // The pack is stored only when complete, so an exception on the way leaves the holder empty
    // and the next call starts afresh.
    pack = std::move(p);
  }
  return *pack;
}

// References obtained from ImageFontPack are dead after this, so fetch the pack anew for each use.
void ReleaseImageFontPack() { PackHolder().reset(); }

VN_PUBLISHED(TImageFont) {
  p.Integer("FontNo", &TImageFont::FontNo, &TImageFont::SetFontNo);
  p.Integer("Height", &TImageFont::Height, &TImageFont::SetHeight).Default(16);
}

TImageFont::TImageFont() : FNotify(std::make_unique<TChangeNotify>(this)) {}

TImageFont::~TImageFont() = default;

void TImageFont::SetFontNo(int32_t Value) {
  if (FFontNo == Value) return;
  FFontNo = Value;
  Changed();
}

void TImageFont::SetHeight(int32_t Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}

// Going through the setters tells the target's listeners, once for each value that differs.
void TImageFont::AssignTo(TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TImageFont*>(Dest)) {
    d->SetFontNo(FFontNo);
    d->SetHeight(FHeight);
    return;
  }
  TPersistent::AssignTo(Dest);
}

// Refusing pictures without a size also keeps CharSize from scaling by a height of zero.
int TImageFont::GlyphOf(char Ch) {
  const int i = ImageFontCharIndex(Ch);
  if (i < 0) return -1;
  TImagePack& pack = ImageFontPack();
  const int g = ImageFontGlyphIndex(FFontNo, i, pack.GetCount());
  // A picture that has no size is no glyph.
  if (g < 0 || pack.GetImageWidth(g) <= 0 || pack.GetImageHeight(g) <= 0) return -1;
  return g;
}

// The width keeps the picture's proportions: a picture 30 by 60 at height 100 is 100 * 30 / 60 =
// 50 wide. Without a picture the same height gives 33.
void TImageFont::CharSize(char Ch, TSize& Size) {
  const int g = GlyphOf(Ch);
  if (g < 0) {
    Size = {FHeight / 3, FHeight};
    return;
  }
  TImagePack& pack = ImageFontPack();
  Size = {MulDiv(pack.GetImageWidth(g), FHeight, pack.GetImageHeight(g)), FHeight};
}

int TImageFont::DrawChar(TCanvas& Canvas, int X, char Ch, int Y) {
  const int g = GlyphOf(Ch);
  if (g < 0) return FHeight;
  TSize size;
  CharSize(Ch, size);
  ImageFontPack().StretchDraw(Canvas, {X, Y, X + size.cx, Y + FHeight}, g);
  return size.cx;
}

void TImageFont::TextOut(TCanvas& Canvas, int X, int Y, const AnsiString& Text) {
  for (char ch : Text) X += DrawChar(Canvas, X, ch, Y);
}

void TImageFont::TextExtent(const AnsiString& Text, TSize& Size) {
  Size = {0, 0};
  for (char ch : Text) {
    TSize s;
    CharSize(ch, s);
    Size.cx += s.cx;
    Size.cy = std::max(Size.cy, s.cy);
  }
}

// The height is asked for only to make the pack load the picture; the value is not used.
void TImageFont::Preload() {
  TImagePack& pack = ImageFontPack();
  const int g = ImageFontGlyphIndex(FFontNo, 0, pack.GetCount());
  if (g >= 0) pack.GetImageHeight(g);
}
