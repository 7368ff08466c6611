#pragma once
// The frame browser: the photo frames installed with the system, by genre,
// each optionally with blurred edges; and "フレームの選択", its dialog.
#include <memory>

#include "platform/vcl/forms.h"

class TAction;
class TBasicAction;
class TCheckBox;
class TComboBox;
class TFileImagePack;
class TFormPanel;
class TLabel;
class TPanel;
class TRadioGroup;
class TShadeList;
class TfrmImageBrowser;
class TButton;
class TBitBtn;

// The thumbnails' see-through colour.
constexpr TColor FrameThumbnailTransparentColor = TColor(0x607090);

class TfrmFrameBrowser : public TForm {
  VN_CLASS(TfrmFrameBrowser, TForm)
 public:
  explicit TfrmFrameBrowser(TComponent* Owner = nullptr);
  ~TfrmFrameBrowser() override;

  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TCheckBox* cbShade;
  TPanel* pnlWarning;
  TRadioGroup* rgSize;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TFileImagePack* ImagePack;
  TAction* actClick;

  // Null when "Data\Illust\IlstFram.dat" was not found.
  TShadeList* Gallery() const { return FGallery.get(); }
  void SelectFile(const AnsiString& FileName);
  bool HasSelection() const;
  // Empty when nothing is selected or the entry names no picture.
  void GetFrameFileName(AnsiString& FileName) const;
  bool HasBlurredVariant() const;
  // Whether GetFrameFileName gives the blurred-edge picture.
  bool BlurredChosen() const;
  void SetDblClickAction(TBasicAction* Action);

  void ShowGenre();
  void cmbGenreChange();
  void cbShadeClick();
  void rgSizeClick();
  void actClickExecute();

 protected:
  void DoShow() override;

 private:
  // The entry of the selected thumbnail, else entry 0; -1 for none.
  int CurrentEntry() const;
  std::unique_ptr<TShadeList> FGallery;
  bool FShowing = false;
};

class TfrmSelectFrame : public TForm {
  VN_CLASS(TfrmSelectFrame, TForm)
 public:
  explicit TfrmSelectFrame(TComponent* Owner = nullptr);
  ~TfrmSelectFrame() override;

  TFormPanel* FormPanel1;
  TfrmFrameBrowser* FrameBrowser;
  TAction* actOK;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TButton* btnClear;
  bool Cleared = false;

  void SelectFile(const AnsiString& FileName);
  // Empty after "フレームなし".
  void GetFrameFileName(AnsiString& FileName) const;
  bool HasBlurredVariant() const;
  bool BlurredChosen() const { return !Cleared && FrameBrowser->BlurredChosen(); }
  void btnClearClick();
};
