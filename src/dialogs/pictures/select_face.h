#pragma once
// The face photo or mark picture of a profile chosen: from a picture file,
// a scanner or camera, the clipboard, or (for a mark) a logo drawn at a
// chosen resolution.
#include <functional>

#include "platform/vcl/forms.h"

class TBitBtn;
class TButton;
class TExSpinEdit;
class TGroupBox;
class TImagePanel;
class TPanel;
class TPicture;
class TPopupMenu;

constexpr int hcSelectMark = 8017;
constexpr int hcSelectFace = 8022;

// Makes a logo and draws it at Dpi into Picture; false when the user
// cancelled. The logo dialog by default; without one the logo button is
// not offered.
using TLogoPictureMaker = std::function<bool(TComponent* Owner, int Dpi, TPicture& Picture)>;
void SetLogoPictureMaker(TLogoPictureMaker Maker);

class TfrmSelectFace : public TForm {
  VN_CLASS(TfrmSelectFace, TForm)
 public:
  explicit TfrmSelectFace(TComponent* Owner = nullptr);
  ~TfrmSelectFace() override;

  TGroupBox* gbSelect;
  TButton* btnFile;
  TButton* btnTwain;
  TButton* btnFromClipboard;
  TButton* btnLogo;
  TPopupMenu* pmLogo;
  TGroupBox* gbImage;
  TImagePanel* imgPanel;
  TPanel* pnlPicScale;
  TExSpinEdit* esPicScale;
  TBitBtn* btnOK;
  TButton* btnCancel;

  // True: the face photo (no logo); false: the mark.
  void SetFaceMode(bool IsFace);
  void SetPicture(const TPicture* Picture);
  const TPicture& GetPicture() const;

  void btnFileClick();
  // What the open dialog's file gives: false (picture unchanged) when the
  // Photo CD dialog was cancelled.
  bool LoadFile(const AnsiString& FileName);
  void btnTwainClick();
  void btnFromClipboardClick();
  void UpdateClipboardButton();
  // 360 for high, 180 for the normal resolution.
  void MakeLogo(int Dpi);

 protected:
  void Paint() override;
  void DoShow() override;
};

// The profile window's face and mark choice becomes this dialog, and the
// fill panel's picture chooser and quality dialog the picture editors.
void InstallPictureEditorHooks();
