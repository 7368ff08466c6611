#pragma once
// The fill panel: the one editor of a fill (solid colour, picture or
// gradation), hosted by the property dialogs in one of their form panels,
// with the history of the fills used last.
#include <functional>
#include <memory>

#include "base/controls/color_grid.h"
#include "base/controls/panels.h"
#include "dialogs/fill/gradation_page.h"
#include "graphics/fill_style.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/menus.h"

// The 40 colours of the solid page's grid, as colour names.
extern const char* const FillGridColors[40];

class TColorSpecHistory;

// What the picture page asks of the pictures dialogs: choosing a picture
// and adjusting its quality. Each edits Data in place and answers whether
// the user confirmed; Tiled is the state of the tiling box. The buttons
// stay hidden while their hook is not installed.
struct TColorSpecPictureHooks {
  std::function<bool(TComponent* Owner, TImageData& Data)> SelectPicture;
  std::function<bool(TComponent* Owner, TImageData& Data, bool Tiled)> EditQuality;
};
void SetColorSpecPictureHooks(TColorSpecPictureHooks Hooks);

class TfrmColorSpec : public TForm {
  VN_CLASS(TfrmColorSpec, TForm)
 public:
  explicit TfrmColorSpec(TComponent* Owner);
  ~TfrmColorSpec() override;

  // Loads a copy of Spec (the caller keeps Spec).
  void SetColorSpec(const TColorSpec* Spec);
  // The confirmed fill: the panel's own object (copy it, never free it),
  // without a picture unless the panel is enabled and shows a picture
  // fill. With the history on it enters the history; a history that
  // cannot be written is reported once the current event has finished,
  // never thrown from here. Call it when the user confirms; previews take
  // the fill OnChange passes.
  TColorSpec* GetColorSpec();
  // The same fill without the history (what a live preview reads).
  TColorSpec* CurrentColorSpec();
  // Fired after every change of the edited fill, loading included.
  std::function<void(TColorSpec* Spec)> OnChange;
  void SetEnabled(bool Value) override;

  TColorSpecHistory& History() const { return *ColorSpecHistory1; }
  void BuildHistoryMenu();
  void DropHistoryMenu();
  // Loads history entry Index into the panel (a history menu item's click).
  void LoadHistoryEntry(int Index);

  TPanel* pnlBase;
  TRadioButton* rbColor;
  TRadioButton* rbBitmap;
  TRadioButton* rbGradation;
  TLabel* lblHistory;
  TButton* btnHistory;
  TNotebook* Notebook1;
  TColGrid* ColGrid1;
  TPanel* pnlColorPreview;
  TLabel* lblCaption;
  TButton* btnFromFile;
  TImagePanel* imgpnlBmpView;
  TButton* btnEffect;
  TGroupBox* gbOptions;
  TCheckBox* cbTile;
  TCheckBox* cbEveryLine;
  TGradationPage* Gradation;
  TPanel* pnlDisabled;
  TPopupMenu* PopupMenu1;
  TColorSpecHistory* ColorSpecHistory1;

  void SelectKindPage(TColorSpecKind Kind);
  void ChooseSolidColor(TColor Color);
  void SetTile(bool Value);
  void SetTileShift(bool Value);
  void SelectPicture();
  void EditPictureQuality();
  void UpdateImagePreview();

 private:
  void DoChange();
  void ShowSolidColor();
  void StripPicture();
  std::unique_ptr<TColorSpec> FSpec;
  bool FLoading = false;
};
