#pragma once
// Shared set-up of the control tests: the Qt application, text output and
// picture formats; packs of the built skin; and the pixels a control paints.
#include <QImage>
#include <filesystem>
#include <memory>

#include "base/controls/image_pack_controls.h"
#include "graphics/formats/picture_registry.h"
#include "graphics/resource_images.h"
#include "graphics/skin_resources.h"
#include "platform/gdi/dib_qt.h"
#include "platform/gdi/text_api.h"
#include "platform/vcl/application.h"

namespace vn::test {

inline void InitControls() {
  vn::vcl::EnsureQtApplication();
  vn::InstallCanvasText();
  static bool formats = (vn::graphics::InitializePictureFormats(), true);
  (void)formats;
}

// A pack of the built skin, cut into the grid its table entry gives.
inline std::unique_ptr<TMatrixImagePack> SkinPack(const char* Name, TComponent* Owner = nullptr) {
  const vn::graphics::skin::SkinEntry* e = vn::graphics::skin::FindSkinEntry(Name);
  auto pack = std::make_unique<TMatrixImagePack>(Owner);
  pack->SetCountCol(e->Cols);
  pack->SetCountRow(e->Rows);
  const auto rel = std::filesystem::relative(std::filesystem::path(VN_SKIN_DIR) / e->File,
                                             std::filesystem::path(vn::graphics::ModuleFolder()));
  pack->ImageLoader().SetResFile(rel.string());
  pack->ImageLoader().SetResType(e->Type);
  pack->ImageLoader().SetResName(e->Name);
  pack->Loaded();
  return pack;
}

// Paints a top-level control at device pixel ratio Ratio (the canvas is
// scaled, so lines and pictures stay sharp) and gives its pixels.
inline QImage Render(TWinControl& Control, int Ratio = 1) {
  HBITMAP bits = CreateBitmap(Control.Width() * Ratio, Control.Height() * Ratio, 24);
  bits->Fill(bits->ColorToValue(0xFF00FF));
  // Controls keep their logical sizes: the resolution stays 96, the mapping scales.
  auto dc = CreateBitmapDC(bits, 96);
  SetMapMode(dc.get(), MM_ANISOTROPIC);
  SetWindowExtEx(dc.get(), 1, 1, nullptr);
  SetViewportExtEx(dc.get(), Ratio, Ratio, nullptr);
  Control.PaintTo(dc.get(), Control.ClientRect());
  return vn::DibToImage(*bits);
}

// RGB of a pixel, as a colour value of the platform ($00BBGGRR).
inline TColor At(const QImage& Image, int X, int Y) {
  const QRgb c = Image.pixel(X, Y);
  return TColor(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16);
}

// A plain bitmap filled with one colour.
inline std::unique_ptr<TBitmap> FilledBitmap(int W, int H, TColor Color) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(W, H);
  b->Canvas().Brush().SetColor(Color);
  b->Canvas().FillRect({0, 0, W, H});
  return b;
}

}  // namespace vn::test
