#pragma once
// One layout object of every streamable class, in stacking order from the
// top; the caller frees them. For round trips of whole labels and as valid
// input of the fuzz drivers.
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/text/deco_string.h"
#include "layout/objects/image_objects.h"
#include "layout/symbols/jan_code.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/logo_object.h"
#include "layout/objects/photo_objects.h"
#include "layout/text/profile_text.h"
#include "layout/symbols/qr_objects.h"
#include "layout/objects/rect_objects.h"
#include "graphics/picture_ex.h"

namespace vn::test {

inline void AddEveryLayoutObject(TDOList& List) {
  auto* rect = new TLORect;
  rect->SetObjectRect({10, 10, 300, 200});
  rect->SetFillInside(true);
  rect->FillColor().SetColor(clRed);
  auto* circle = new TLOCircle;
  circle->SetObjectRect({20, 30, 120, 130});
  auto* line = new TLOLine;
  line->SetStartPoint({0, 0});
  line->SetEndPoint({400, 300});
  auto* curve = new TLOCurve;
  curve->SetEndPoint({200, 50});
  curve->SetBulge(30);
  auto* text = new TLOTextVardelV3;
  text->SetObjectRect({50, 50, 600, 150});
  text->SetFieldNo(2);
  text->SetBaseText("Yamada");
  auto* date = new TLODate;
  date->SetObjectRect({50, 200, 400, 260});
  date->SetDate(EncodeDate(2020, 1, 2));
  auto* deco = new TLODecoString;
  deco->SetObjectRect({60, 300, 500, 400});
  auto* jan = new TLOJANCode;
  jan->SetObjectRect({500, 300, 880, 500});
  auto* qr = new TLOQRCode;
  qr->SetObjectRect({600, 20, 800, 220});
  auto* profileQR = new TLOProfileQR;
  profileQR->SetObjectRect({650, 250, 850, 450});
  profileQR->SetQRNameID(1);
  auto* mask = new TLOAlphaMask;
  mask->SetObjectRect({30, 30, 90, 90});
  auto* image = new TLOImageV3;
  image->SetObjectRect({100, 100, 200, 180});
  EnsurePictureBitmap(image->ImageData().Picture()).SetSize(6, 4);
  auto* decoLine = new TLODecoLineV3;
  decoLine->SetEndPoint({300, 0});
  auto* logo = new TLOVardelLogo;
  logo->SetObjectRect({400, 400, 520, 520});
  auto* photo = new TLOProfilePhoto;
  photo->SetObjectRect({700, 300, 850, 500});
  photo->SetPhotoType(ptMark);
  auto* back = new TLOBackImageV3;
  back->FillColor().SetColor(clYellow);
  for (TDrawObject* o :
       std::initializer_list<TDrawObject*>{rect, circle, line, curve, text, date, deco, jan, qr, profileQR,
                                           new TLOTextVardelV2, mask, image, decoLine, logo, photo, back})
    List.Add(o);
}

}  // namespace vn::test
