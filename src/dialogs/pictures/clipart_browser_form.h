#pragma once
// The clip-art browser: the clip art installed with the system by genre,
// with "色の変更" for genres whose pictures have a colour to swap.
#include <vector>

#include "dialogs/pictures/clipart_browser.h"
#include "platform/vcl/forms.h"

class TBasicAction;
class TComboBox;
class TFolderImagePack;
class TFormPanel;
class TLabel;
class TPanel;
class TRadioGroup;
class TSpeedButton;
class TfrmColorGrid;
class TfrmImageBrowser;

// The clip art's see-through colour and the thumbnails' background.
constexpr TColor ClipArtTransparentColor = TColor(0xF0F0F0);
constexpr TColor ClipArtBackColor = TColor(0xEEEEEE);

class TfrmOnePointBrowser : public TForm {
  VN_CLASS(TfrmOnePointBrowser, TForm)
 public:
  explicit TfrmOnePointBrowser(TComponent* Owner = nullptr);
  ~TfrmOnePointBrowser() override;

  TLabel* lblGenre;
  TComboBox* cmbGenre;
  TSpeedButton* btnChangeColor;
  TPanel* pnlWarning;
  TRadioGroup* rgSize;
  TFormPanel* FormPanel1;
  TfrmImageBrowser* ImageBrowser;
  TFolderImagePack* ImagePack;

  const std::vector<TOnePointGenre>& Genres() const { return FGenres; }
  TColor SwapColor() const { return FSwapColor; }
  // The colour the swap colour becomes (clNone: none chosen yet); kept for the run.
  static TColor ChosenColor();

  void ShowFile(const AnsiString& FileName);
  bool HasSelection() const;
  AnsiString GetSelectedFileName() const;
  void SetDblClickAction(TBasicAction* Action);
  void ApplyColor(TPicture* Source, TPicture* Dest);

  void ShowGenre();
  void cmbGenreChange();
  void btnChangeColorClick();
  // The colour popup's answers.
  void ColorChosen(TColor Color);
  void ColorCancelled();
  void rgSizeClick();

 private:
  void DrawGenre(int Index, const TRect& Rect, bool Selected);
  void ShowSwatch();
  std::vector<TOnePointGenre> FGenres;
  TColor FSwapColor = clNone;
  TfrmColorGrid* FColorGrid = nullptr;
  bool FShowing = false;
};
