/*
 * Edits a background object by alternating the source dialog and the adjustment dialog over a
 * local copy, and registers this as the designer for such objects. EditBackground picks the first
 * dialog from the run state and the present fill, loops until one dialog confirms or cancels, and
 * then writes the copy back if it differs. The run state is shared with the dialogs, which leave
 * their tab and target choice in it.
 */
#include "dialogs/backgrounds/background_dialog.h"

#include "dialogs/backgrounds/background_state.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/dialogs_init.h"
#include "graphics/fill_style.h"
#include "graphics/image_data.h"
#include "layout/objects/back_image.h"
#include "layout/site/designers.h"
#include "layout/site/undo.h"
#include "platform/classes/filer.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/str_utils.h"
#include "platform/rtl/streams.h"

namespace {

// The object's stream; empty when it cannot be written.
AnsiString StreamOf(TDrawObject* Obj) {
  try {
    TMemoryStream s;
    WriteComponentToStream(s, Obj);
    return AnsiString(static_cast<const char*>(s.Memory()), std::size_t(s.Size()));
  } catch (const Exception&) {
    // EditBackground reads the empty result as "cannot compare" and assigns the copy to be sure.
    return AnsiString();
  }
}

// The background editor of the designer list (the picture one has the same name).
class TDOImageEditor : public TDODesigner {
 public:
  bool EditObject(TDrawObject* Obj, bool& Cancelled) override {
    auto* back = dynamic_cast<TLOBackImage*>(Obj);
    if (!back) return TDODesigner::EditObject(Obj, Cancelled);
    return EditBackground(back, Cancelled, StandardBackgroundDialogs());
  }
  bool CanEdit(TDrawObject* Obj) override { return dynamic_cast<TLOBackImage*>(Obj) != nullptr; }
};

}  // namespace

TBackgroundRunState& BackgroundRunState() {
  static TBackgroundRunState state;
  return state;
}

void RegisterBackImageEditor() { DODesignerList().Add(new TDOImageEditor); }

// Tries the ID as a path first, then its part from the data folder on.
// "C:/Old/Data/BackGrnd/a.jpg" has "\DATA\" at position 6, so "Data\BackGrnd\a.jpg" is looked for
// in the content. The position found in the upper-case string is used on the mixed-case one, which
// relies on both having the same length.
bool ImageIDFileExists(const AnsiString& ImageID) {
  if (ImageID.empty()) return false;
  if (FileExists(ImageID)) return true;
  AnsiString id = ImageID;
  for (char& c : id)
    if (c == '/') c = '\\';
  const AnsiString upper = AnsiUpperCase(id);
  const std::size_t at = upper.find("\\DATA\\");
  if (at == AnsiString::npos) return false;
  const AnsiString found = LocateContent(id.substr(at + 1));
  return !found.empty() && FileExists(found);
}

TBackgroundDialogs StandardBackgroundDialogs() {
  return {[](TLOBackImage* Copy, bool IsNew) { return int(RunBackgroundDialog(Copy, IsNew)); },
          RunBackgroundAdjustment};
}

bool EditBackground(TLOBackImage* Obj, bool& Cancelled, const TBackgroundDialogs& Dialogs) {
  TBackgroundRunState& state = BackgroundRunState();
  auto action = std::make_unique<TDOChangeAction>(Obj);
  action->SetName("設定変更"_sj);
  TLOBackImage copy;
  copy.Assign(Obj);
  // The dialogs get the bleed rectangle through the copy's face info.
  copy.SetFaceInfo(Obj->GetFaceInfo());
  const bool isNew = Obj->Parent() == nullptr;
  TColorSpec& fill = copy.FillColor();
  // A new object starts with the source dialog. An existing one whose fill picture has no file to
  // be found starts with the adjustment dialog, and so does one edited after the adjustment dialog
  // was last in use.
  if (isNew) {
    state.StartInAdjustment = false;
  } else if (!state.StartInAdjustment && fill.GetKind() == cskBitmap &&
             !ImageIDFileExists(fill.ImageData().Picture().ImageID())) {
    state.StartInAdjustment = true;
  }
  // Only a bitmap fill can start in adjustment; a gradation goes to the source dialog on tab 5, a
  // solid colour on tab 6.
  if (state.StartInAdjustment && fill.GetKind() != cskBitmap) {
    state.StartInAdjustment = false;
    state.BackgroundTab = fill.GetKind() == cskSolid ? bpColor : bpGradation;
  }
  for (;;) {
    if (!state.StartInAdjustment) {
      const int code = Dialogs.Background(&copy, isNew);
      Cancelled = code != brConfirmed;
      if (code != brAdjust) break;
      state.StartInAdjustment = true;
    }
    // FrameChosen may have just been updated by the source dialog closing, so it is read anew on
    // each round.
    const TModalResult result = Dialogs.Adjustment(&copy, !state.FrameChosen);
    Cancelled = result != mrOk;
    if (result != 6) break;
    state.StartInAdjustment = false;
  }
  if (!Cancelled) {
    const AnsiString before = StreamOf(Obj);
    // Comparing the streams avoids assigning when the user confirmed without changing anything.
    if (before.empty() || before != StreamOf(&copy)) Obj->Assign(&copy);
  }
  action.release()->Commit(UndoList);
  return true;
}
