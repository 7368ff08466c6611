#pragma once
// "ロゴの設定": a logo's text and figure, their places and sizes in the
// box, the box's size and the position panel; styles from the logo style
// gallery give a ready-made look.
#include "dialogs/content/logo_track_pair.h"
#include "platform/vcl/forms.h"

class TBitBtn;
class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TDrawObject;
class TEdit;
class TFormPanel;
class TImagePanel;
class TLOAlphaMask;
class TLOText;
class TLOVardelLogo;
class TNotebook;
class TPicture;
class TTabbedPanel;
class TfrmLogoStyleBrowser;
class TfrmPosition;
class TframeObjectPreview;

// MulDiv(W0, Pos + 500, 1000) from the left edge, kept when the box width
// changes from W0 to W: the new per-mille position (also for heights).
int KeepLogoPlace(int W0, int Pos, int W);
// A style label's centre in per mille of the face side A (halves to even).
int LogoPerMille(int Centre, int A);

class TfrmVardelLogoProperty : public TForm {
  VN_CLASS(TfrmVardelLogoProperty, TForm)
 public:
  explicit TfrmVardelLogoProperty(TComponent* Owner);
  ~TfrmVardelLogoProperty() override;
  void LoadFrom(TDrawObject* Obj);
  void SaveTo(TDrawObject* Obj);

  // The logo being edited (on the large preview).
  TLOVardelLogo* Work() const;
  TLOVardelLogo* Display() const;
  // The logo box's new size; -1 keeps that side.
  void SizeChange(int W, int H);
  void SetLogoSize(int W, int H);
  // The style entry selected in the gallery applied; false when it cannot be.
  bool ApplySelectedStyle();
  void ApplyStyleText(const TLOText& Text, int A, int B);
  void ApplyStyleFigure(const TLOAlphaMask& Figure, int A, int B);
  void ShowParts(TLOText* Text, TLOAlphaMask* Figure);
  void LayoutPreviews();
  bool CanOK() const;
  // The font controls' changes (typed sizes within 5 < size < 999).
  void ApplyFontName();
  void ApplyFontSize();
  void ApplyFontStyle();

  void btnShadeSelectClick();
  void btnShadeColorClick();
  void btnTextColorClick();
  void btnOutlineClick();
  void btnShadowClick();
  void btnTransformClick();

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* fpnlStyle;
  TfrmLogoStyleBrowser* frmStyle;
  TEdit* edtStyleText;
  TTabbedPanel* TabbedPanel2;
  TNotebook* Notebook2;
  TEdit* edtText;
  TComboBox* cmbFontName;
  TComboBox* cmbFontSize;
  TCheckBox *cbBold, *cbItalic, *cbUnderline, *cbStrikeOut;
  vn::dialogs::TTrackPair Horz, Vert;  // tbHorz/esHorz, tbVert/esVert
  TButton *btnTextColor, *btnOutline, *btnShadow, *btnTransform;
  vn::dialogs::TTrackPair ShadeWidth, ShadeHeight, ShadeHorz, ShadeVert;
  TButton *btnShadeSelect, *btnShadeColor;
  TImagePanel* imgPanel;
  vn::dialogs::TTrackPair LogoWidth, LogoHeight;  // tbWidth/esWidth, tbHeight/esHeight
  TframeObjectPreview* PrevSmall;                 // dsPrev
  TFormPanel* fpnlPosition;
  TfrmPosition* frmPosition;
  TframeObjectPreview* Preview;  // dsPreview
  TBitBtn* btnOK;
  TButton* btnCancel;

 private:
  void TextEdited(TEdit* Source, TEdit* Other);
  void ChildChanged();
  void ShowFigure();
  bool FLoading = false;
  bool FStored = false;
};

void RegisterVardelLogoEditor();

// The logo drawn at Dpi pixels per inch at its true size, as a 24-bit bitmap.
void RenderLogoBitmap(TLOVardelLogo& Logo, int Dpi, TBitmap& Bitmap);
// "ロゴ作成": the logo dialog on a new logo; on OK Picture becomes the logo
// drawn at Dpi (180 normal, 360 high). False when cancelled.
bool MakeLogoPicture(TComponent* Owner, int Dpi, TPicture& Picture);
// The face selection's "ロゴ作成" makes its pictures with MakeLogoPicture.
void InstallLogoPictureMaker();
