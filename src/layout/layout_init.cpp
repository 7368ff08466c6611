#include "layout/layout_init.h"

#include "layout/site/action_ghosts.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/back_image.h"
#include "layout/objects/deco_line.h"
#include "layout/text/deco_string.h"
#include "layout/site/designers.h"
#include "layout/site/draw_site.h"
#include "layout/site/ghosts.h"
#include "layout/site/line_ghosts.h"
#include "layout/symbols/jan_code.h"
#include "layout/objects/label_object.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/logo_object.h"
#include "layout/objects/image_objects.h"
#include "layout/object_creator.h"
#include "layout/objects/object_group.h"
#include "layout/objects/photo_objects.h"
#include "layout/text/profile_text.h"
#include "layout/symbols/qr_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/text/text_object.h"
#include "platform/classes/class_registry.h"

void InitializeLayoutModule() {
  static bool done = false;
  if (done) return;
  done = true;
  // Streamable classes; each helper adds its own lines here.
  RegisterClasses({&TDrawSite::StaticClass(), &TPivot::StaticClass(), &TLabelPivot::StaticClass(),
                   &TPopupMenu::StaticClass()});
  RegisterClasses(
      {&TLORect::StaticClass(), &TLOCircle::StaticClass(), &TLOLine::StaticClass(), &TLOCurve::StaticClass()});
  RegisterClasses({&TLOJANCode::StaticClass(), &TLOQRCode::StaticClass(), &TLOProfileQR::StaticClass()});
  RegisterClasses({&TLOText::StaticClass(), &TLOTextVardelV3::StaticClass(), &TLOTextVardelV2::StaticClass(),
                   &TLODate::StaticClass(), &TLODecoString::StaticClass()});
  // Picture objects.
  RegisterClasses({&TLOAlphaMask::StaticClass(), &TLOBackImageV3::StaticClass(), &TLODecoLineV3::StaticClass(),
                   &TLOVardelLogo::StaticClass(), &TLOChildShade::StaticClass(), &TLOFacePhoto::StaticClass(),
                   &TLOLogoPhoto::StaticClass(), &TLOProfilePhoto::StaticClass(), &TLOImageV3::StaticClass()});
  // Older class names read as the current classes.
  UnRegisterClasses({&TLOBackImage::StaticClass(), &TLODecoLine::StaticClass(), &TLOImage::StaticClass()});
  RegisterClassAlias(TLOBackImageV3::StaticClass(), "TLOBackImage");
  RegisterClassAlias(TLODecoLineV3::StaticClass(), "TLODecoLine");
  RegisterClassAlias(TLOImageV3::StaticClass(), "TLOImage");
  RegisterClassAlias(TLOFacePhoto::StaticClass(), "TLOFace");
  RegisterClassAlias(TLOLogoPhoto::StaticClass(), "TLOLogo");
  // The default grips and move ghosts; designers added later are asked first.
  DODesignerList().Add(CreateDefaultGhostDesigner());
  RegisterGhostDesigners();
  GhostList();
  // Object groups; one drag, one undo step.
  RegisterClass(TDOGroup::StaticClass());
  InstallActionGhostList();
  // The layout classes with the old names they are read under, and the object creator.
  RegisterLayoutClasses();
  DODesignerList().Add(new TLOCreator);
}
