/*
 * Provides the layout objects that serve as valid input for the document readers, and draws such
 * objects on a site. The modules have to be initialised first, since the objects need picture
 * formats and text output. Ownership passes from the caller's plain list to the site when objects
 * are drawn.
 */
#include "fuzz/seed_objects.h"

#include <memory>

#include "layout/site/designers.h"
#include "layout/layout_init.h"
#include "layout/site/draw_site.h"
#include "layout/objects/object_group.h"
#include "layout/objects/rect_objects.h"
#include "graphics/picture_ex.h"
#include "graphics/formats/picture_registry.h"
#include "label/label_init.h"
#include "platform/gdi/picture_formats_extra.h"
#include "platform/gdi/text_api.h"
#include "support/every_layout_object.h"

namespace vn::fuzz {

void InitializeModules() {
  vn::graphics::InitializePictureFormats();
  vn::InstallCanvasText();
  InitializeLayoutModule();
  InitializeLabelModule();
}

void MakeEveryLayoutObject(TDOList& List) {
  vn::test::AddEveryLayoutObject(List);
  // Besides: texts with lines, one of them vertical along an arc, a photo
  // holding a JPEG, and a group.
  TStringList lines;
  lines.Add("名刺"_sj);
  lines.Add("Card");
  auto* text = new TLOTextVardelV3;
  text->SetObjectRect({50, 400, 600, 500});
  text->SetText(lines);
  auto* vertical = new TLOTextVardelV3;
  vertical->SetObjectRect({700, 20, 800, 500});
  vertical->SetText(lines);
  vertical->SetVertical(true);
  vertical->SetBulge(40);
  auto* photo = new TLOProfilePhoto;
  photo->SetObjectRect({700, 300, 850, 500});
  // A JPEG of the class that documents store.
  std::unique_ptr<TGraphic> jpeg = CreateGraphicForExtension("jpg");
  {
    TBitmap small;
    small.SetPixelFormat(pf24bit);
    small.SetSize(16, 8);
    small.Canvas().SetPixels(3, 3, clRed);
    jpeg->Assign(&small);
  }
  photo->GetPicture().SetGraphicOwned(std::move(jpeg));
  auto* group = new TDOGroup;
  {
    TDOList members;
    auto* a = new TLORect;
    a->SetObjectRect({0, 0, 50, 50});
    auto* b = new TLOLine;
    b->SetEndPoint({60, 60});
    members.Add(a);
    members.Add(b);
    group->AddObjects(members);
    members.FreeObjects();
  }
  // Each insertion goes to the front, so the list begins with group, photo, vertical and text,
  // ahead of the objects added earlier.
  for (TDrawObject* o : std::initializer_list<TDrawObject*>{text, vertical, photo, group}) List.Insert(0, o);
}

void DrawObjects(TDOList& Objects) {
  TOwnedDOList owned;
  // Ownership is taken before anything else is done, so an exception during drawing still frees
  // the objects. The caller's list is then emptied and holds no pointers to them.
  for (TDrawObject* o : Objects) owned.Add(std::unique_ptr<TDrawObject>(o));
  Objects.Clear();
  TDrawSite site;
  site.Scaler()->SetUnitDPI(254);
  site.SetBorder(false);
  // At 254 units to the inch a unit is a tenth of a millimetre, so 910 x 550 is 91 x 55 mm. Drawn
  // at 10 percent it fills the 91 x 55 pixel bitmap.
  site.SetLogSize(910, 550);
  TDOList& list = owned.List();
  for (int i = 0; i < list.Count(); ++i) {
    TDrawObject* o = list.Items(i);
    if (o->Owner()) o->Owner()->RemoveComponent(o);
    site.InsertComponent(o);
    // Clearing the slot keeps the owning list from freeing an object that the site now owns.
    list.SetItems(i, nullptr);  // the site's now
    site.AddObject(o);
  }
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(91, 55);
  site.DrawTo(&bitmap.Canvas(), TPoint{0, 0}, 10);
}

}  // namespace vn::fuzz
