#include "document/document_init.h"

#include "document/action_ghosts.h"
#include "document/alpha_mask.h"
#include "document/back_image.h"
#include "document/deco_line.h"
#include "document/deco_string.h"
#include "document/designers.h"
#include "document/draw_site.h"
#include "document/ghosts.h"
#include "document/jan_code.h"
#include "document/label_object.h"
#include "document/line_objects.h"
#include "document/logo_object.h"
#include "document/image_objects.h"
#include "document/object_creator.h"
#include "document/object_group.h"
#include "document/photo_objects.h"
#include "document/profile_text.h"
#include "document/qr_objects.h"
#include "document/rect_objects.h"
#include "document/text_object.h"
#include "platform/classes/class_registry.h"

void InitializeDocumentModule() {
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
  GhostList();
  // Object groups; one drag, one undo step.
  RegisterClass(TDOGroup::StaticClass());
  InstallActionGhostList();
  // The layout classes with the old names they are read under, and the object creator.
  RegisterLayoutClasses();
  DODesignerList().Add(new TLOCreator);
}
