/*
 * Creates layout objects from tool names and puts them on the draw site. A tool name is mapped to
 * a registered class, the new object is set up for that tool, and InsertNewObject then styles it,
 * optionally shows its dialog, expands a placeholder and either starts a drag or records an undo
 * step. Ownership moves from the creator to the site on the way, and a failure or a cancelled
 * dialog deletes the object. Registration at the end ties older class names in stored data to
 * current classes.
 */
#include "layout/object_creator.h"

#include <map>
#include <memory>

#include "base/interface_base.h"
#include "layout/objects/back_image.h"
#include "layout/site/draw_site.h"
#include "layout/objects/image_objects.h"
#include "layout/objects/logo_object.h"
#include "layout/objects/photo_objects.h"
#include "platform/vcl/clipboard.h"
#include "layout/objects/alpha_mask.h"
#include "layout/objects/deco_line.h"
#include "layout/site/ghosts.h"
#include "layout/site/universal_ghosts.h"
#include "layout/insertion_creator.h"
#include "layout/symbols/jan_code.h"
#include "layout/objects/line_objects.h"
#include "layout/objects/object_group.h"
#include "layout/objects/object_list_utils.h"
#include "layout/symbols/qr_objects.h"
#include "layout/objects/rect_objects.h"
#include "layout/site/undo.h"
#include "platform/classes/class_registry.h"
#include "platform/classes/filer.h"

#include "layout/text/deco_string.h"
#include "layout/text/profile_text.h"
#include "layout/text/text_object.h"

namespace {

// Tool names that make an object of another class than their own.
const std::map<AnsiString, AnsiString>& ToolClasses() {
  // Applies to tools only; stored data goes through the aliases in RegisterLayoutClasses. The two
  // differ: the tool "TLOText" makes a TLOTextVardelV3, while the alias of that name leads to
  // TLOTextVardelV2.
  static const std::map<AnsiString, AnsiString> map = {
      {"TLOImage", "TLOImageV3"},          {"TLOImagePaste", "TLOImageV3"},    {"TLOOnePoint", "TLOImageV3"},
      {"TLOTwain", "TLOImageV3"},          {"TLOText", "TLOTextVardelV3"},     {"TLOTextPaste", "TLOTextVardelV3"},
      {"TLOField", "TLOTextVardelV3"},     {"TLOBackImage", "TLOBackImageV3"}, {"TLOFacePhoto", "TLOProfilePhoto"},
      {"TLOLogoPhoto", "TLOProfilePhoto"}, {"TLOLogo", "TLOVardelLogo"},
  };
  return map;
}

bool Is(const AnsiString& Tool, std::initializer_list<const char*> Names) {
  for (const char* n : Names)
    if (Tool == n) return true;
  return false;
}

// The per-tool set-up of a new object.
void SetUpForTool(TComponent* Obj, const AnsiString& Tool, TDrawSite* Site) {
  // Several tools share one image class, so the tool name, not the class, has to select the
  // source.
  if (auto* image = dynamic_cast<TLOImage*>(Obj)) {
    if (Is(Tool, {"TLOImage", "TLOImagePaste"})) image->SetImageSource(isFile);
    if (Tool == "TLOOnePoint") image->SetImageSource(isOnePoint);
    if (Tool == "TLOTwain") image->SetImageSource(isTwain);
    if (Tool == "TLOImagePaste") {
      TPictureEx pasted;
      pasted.Assign(Clipboard());
      image->SetPicture(&pasted);
      image->FitToPicture();
    }
  }
  if (Tool == "TLOBackImage")
    if (auto* back = dynamic_cast<TLOBackImage*>(Obj)) {
      back->FillColor().SetColor(TColor(0xFFFFFF));
      // The background covers the whole site from its origin. Being unselectable, it also skips
      // the view fitting and selection in InsertNewObject.
      back->SetObjectRect({0, 0, Site->LogWidth(), Site->LogHeight()});
      back->SetEnabled(false);
      back->SetSelectable(false);
    }
  if (auto* photo = dynamic_cast<TLOProfilePhoto*>(Obj)) {
    if (Tool == "TLOFacePhoto") photo->SetPhotoType(ptFace);
    if (Tool == "TLOLogoPhoto") photo->SetPhotoType(ptMark);
  }
  if (Tool == "TLOLogo")
    if (auto* logo = dynamic_cast<TLOVardelLogo*>(Obj)) SetNewLogoSize(logo);
  if (Is(Tool, {"TLOText", "TLOTextPaste", "TLODate", "TLOField"})) {
    // Asked through the interface, so an object without auto-sizing is simply left as it is.
    IPtr<IDOAutoSize> autoSize;
    if (QueryObjectInterface(Obj, autoSize)) autoSize->SetAutoSize(true);
  }
  if (Tool == "TLOField")
    if (auto* text = dynamic_cast<TLOText*>(Obj)) text->SetFieldNo(2);
  if (Tool == "TLOTextPaste")
    if (auto* text = dynamic_cast<TLOText*>(Obj)) {
      TStringList lines;
      lines.SetText(Clipboard()->AsText());
      text->SetText(lines);
    }
  if (Tool == "TLODate")
    if (auto* date = dynamic_cast<TLODate*>(Obj)) date->SetDate(Now());
  // Depends on the class alone: every text object gets this shadow colour, whichever tool made it.
  if (auto* text = dynamic_cast<TLOText*>(Obj)) {
    TColorSpec shadow;
    shadow.SetColor(0x808080);
    text->SetShadowColor(shadow);
  }
  if (Tool == "TLOProfileQR")
    if (auto* qr = dynamic_cast<TLOProfileQR*>(Obj)) qr->Data().SetSize(0);
}

}  // namespace

TComponent* TLOCreator::CreateComponent(const AnsiString& Name) {
  // Placeholders are never registered: they are never read from a stream.
  if (Name == "TLOInsertionCreator") return new TLOInsertionCreator;
  // A name missing from the map is taken as the class name itself.
  auto it = ToolClasses().find(Name);
  const AnsiString& className = it == ToolClasses().end() ? Name : it->second;
  TPersistentClass cls = GetClass(className);
  // Unknown classes and those that cannot be created give null, which InsertObject reports as
  // false.
  if (!cls || !cls->CanCreate()) return nullptr;
  std::unique_ptr<TPersistent> made(cls->Create(nullptr));
  auto* component = dynamic_cast<TComponent*>(made.get());
  // Released only once it is known to be a component; anything else is freed on return.
  if (component) made.release();
  return component;
}

bool TLOCreator::InsertObject(TDrawSite* Site, const AnsiString& Tool) {
  if (!Site) return false;
  // Goes through the whole designer list, so a designer other than this one may supply the object.
  std::unique_ptr<TComponent> made(DODesignerList().CreateComponent(Tool));
  auto* obj = dynamic_cast<TDrawObject*>(made.get());
  if (!obj) return false;
  // A failing set-up (a clipboard picture that does not read) frees it.
  SetUpForTool(obj, Tool, Site);
  made.release();
  // These tools open their dialog before the object is placed. The names compared are tool names,
  // so "TLOImage" is listed and not "TLOImageV3".
  const bool editFirst = Is(Tool, {"TLOJANCode", "TLODecoLine", "TLODecoString", "TLOAlphaMask", "TLOImage",
                                   "TLOOnePoint", "TLOTwain", "TLOText", "TLODate", "TLOBackImage", "TLOFacePhoto",
                                   "TLOLogoPhoto", "TLOField", "TLOLogo", "TLOInsertionCreator", "TLOProfileQR"});
  const bool pasted = Is(Tool, {"TLOImagePaste", "TLOTextPaste"});
  // Three outcomes: "TLOText" is edited first, "TLOTextPaste" is placed at once, and a tool in
  // neither list, such as "TLOLine", is drawn by dragging. InsertNewObject owns obj from here,
  // also when it fails.
  return InsertNewObject(Site, obj, editFirst, !editFirst && !pasted);
}

TLOCreatorHooks& LOCreatorHooks() {
  static TLOCreatorHooks hooks;
  return hooks;
}

void SetNewObjectStyleHandler(const void* Owner, std::function<void(TDrawObject*)> Handler) {
  // Remembers who installed the handler. If A installs one and B replaces it, a later clearing by
  // A is ignored and B's handler stays.
  static const void* installedBy = nullptr;
  if (!Handler) {
    if (installedBy != Owner) return;
    installedBy = nullptr;
    LOCreatorHooks().NewObject = nullptr;
    return;
  }
  installedBy = Owner;
  LOCreatorHooks().NewObject = std::move(Handler);
}

bool InsertNewObject(TDrawSite* Site, TDrawObject* Obj, bool EditFirst, bool DragCreate) {
  if (!Obj) return false;
  // From here on the site owns it.
  std::unique_ptr<TDrawObject> taken(Obj);
  // Returning here frees the object through taken, so the caller must not use it after a false
  // result.
  if (!Site) return false;
  Site->InsertComponent(Obj);
  taken.release();
  // Ends a drag still under way before the new object can start its own.
  if (TGhostList* ghosts = GhostList()) ghosts->CancelGhosts();
  // Runs before the dialog and before expansion. On a placeholder the handler styles the
  // placeholder itself; the expanded object gets that look only through ApplyStyle.
  if (LOCreatorHooks().NewObject) {
    LOCreatorHooks().NewObject(Obj);
    Obj->SetSelected(false);
  }
  Site->SetCursor(crDefault);
  // A cancelled dialog leaves no trace: the object is deleted before it joins the site's objects
  // or the undo list.
  if (EditFirst && !DODesignerList().EditObject(Obj)) {
    delete Obj;
    return false;
  }
  // Expansion waits until the dialog is confirmed, because the dialog may change the kind or field
  // that Expand reads.
  if (auto* placeholder = dynamic_cast<TLOInsertionCreator*>(Obj)) {
    if (std::unique_ptr<TLabelObject> expanded{placeholder->Expand()}) {
      // The site takes the replacement first; then Obj is redirected to it and the placeholder
      // deleted, so the steps below never touch a dead object.
      Site->InsertComponent(expanded.get());
      Obj = expanded.release();
      delete placeholder;
    }
  }
  Obj->SetCursor(crHandPoint);
  Site->AddObject(Obj);
  if (DragCreate) {
    // Hidden while the user drags out its rectangle. This branch adds no undo step and does not
    // select the object.
    Obj->SetVisible(false);
    Site->SetCursor(crCross);
    Obj->StartGhost(-2);
  } else {
    if (Obj->Selectable()) FitObjectToView(Obj, Site);
    // Recorded after AddObject, and with the expanded object, so undo never refers to a
    // placeholder.
    auto* step = new TDOAddAction(Obj);
    step->SetName("追加"_sj);
    UndoList.Add(step);
    // The new object becomes the sole selection; the pivots are updated last so that they match
    // it.
    if (Obj->Selectable()) {
      Site->SelectAll(false);
      Obj->SetSelected(true);
      Site->UpdatePivots();
    }
  }
  // An insertion ends the special move modes a user had switched on.
  TMoveModeOptions& modes = MoveModeOptions();
  modes.CircumMode = modes.RotateOnMove = modes.ParallelOnly = false;
  if (LOCreatorHooks().ResetMoveModes) LOCreatorHooks().ResetMoveModes();
  return true;
}

void RegisterLayoutClasses() {
  // Makes repeated calls harmless; the aliases and the resolver are installed once.
  static bool done = false;
  if (done) return;
  done = true;
  // The classes that exist so far, in the order of the full list.
  RegisterClasses({&TLOLine::StaticClass(), &TLOAlphaMask::StaticClass(), &TLOJANCode::StaticClass(),
                   &TLOCurve::StaticClass(), &TLOCircle::StaticClass()});
  RegisterClass(TLODate::StaticClass());
  RegisterClass(TLODecoString::StaticClass());
  RegisterClasses({&TLOBackImageV3::StaticClass(), &TLODecoLineV3::StaticClass(), &TLOVardelLogo::StaticClass()});
  RegisterClasses({&TLOTextVardelV3::StaticClass(), &TLOTextVardelV2::StaticClass()});
  RegisterClasses({&TDOGroup::StaticClass(), &TLOFacePhoto::StaticClass(), &TLOLogoPhoto::StaticClass(),
                   &TLOProfilePhoto::StaticClass(), &TLOImageV3::StaticClass(), &TLOQRCode::StaticClass(),
                   &TLOProfileQR::StaticClass()});
  // Old names are read as current classes.
  const std::pair<const char*, const char*> aliases[] = {{"TLOBackImage", "TLOBackImageV3"},
                                                         {"TLODecoLine", "TLODecoLineV3"},
                                                         {"TLOText", "TLOTextVardelV2"},
                                                         {"TLOImage", "TLOImageV3"}};
  for (auto [old, current] : aliases) {
    TPersistentClass target = GetClass(current);
    if (!target) continue;  // not built yet
    // If the old name still belongs to a class of its own, that class is unregistered first.
    // "TLOText" is such a case when the plain text class was registered earlier; a name already
    // leading to the target is left in place.
    if (TPersistentClass registered = GetClass(old); registered && registered != target)
      UnRegisterClass(*registered);
    RegisterClassAlias(*target, old);
  }
  // A plain text is written as "TLOText" too; only its data has a Version.
  TReader::RegisterClassResolver("TLOText", [](TReader& Reader) -> TComponentClass {
    // Looks ahead in the data: with a "Version" property the object is read as TLOText. Otherwise
    // the result is null, the case the "TLOText" alias above covers.
    return Reader.NextPropertiesHave("Version") ? &TLOText::StaticClass() : nullptr;
  });
}
