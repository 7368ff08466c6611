#pragma once
// The picture choosers: "イラストの選択" (clip art, a file, the clipboard, a
// scanner or camera, an import plug-in; it remembers which kind of source
// the picture came from), "イメージファイルの選択" (the same without clip
// art), and "PhotoCDイメージの設定", which the picture-file loader opens for
// every Photo CD file.
#include <functional>
#include <memory>
#include <vector>

#include "layout/objects/image_objects.h"
#include "platform/vcl/forms.h"

class TAction;
class TBitBtn;
class TButton;
class TCheckBox;
class TClipboardNotify;
class TComboBox;
class TFormPanel;
class TImagePanel;
class TNotebook;
class TPCDAccess;
class TPictureEx;
class TRadioGroup;
class TSpeedButton;
class TTabbedPanel;
class TfrmImageFileBrowser;
class TfrmOnePointBrowser;

// The scanner and camera layer as the choosers reach it; its module installs
// it. SelectSource lets the user choose a device (false: none chosen) and
// raises when the layer is missing; Acquire runs the acquisition dialog and
// answers its modal result, with Picture filled on 1.
struct TAcquisitionHooks {
  std::function<bool(TComponent* Owner)> SelectSource;
  std::function<TModalResult(TComponent* Owner, TPicture& Picture)> Acquire;
};
void SetAcquisitionHooks(TAcquisitionHooks Hooks);
// The installed hooks (a copy).
TAcquisitionHooks AcquisitionHooks();
// Lets the user choose a device and acquire a picture into Picture; false
// when none came. A failing or missing layer is told to the user here.
bool AcquireFromSource(TComponent* Owner, TPicture& Picture);
// The clipboard's picture into Picture; false when it holds none that reads.
bool ReadClipboardPicture(TPicture& Picture);
// The message of a missing acquisition layer.
const AnsiString& AcquisitionMissingMessage();

// The import plug-in page as its module makes it: a borderless form for the
// page, whether it holds a picture, and that picture. Without it the
// choosers offer no plug-in tab.
struct TPluginPageHooks {
  std::function<TForm*(TComponent* Owner)> Create;
  std::function<bool(TForm* Page)> HasImage;
  std::function<const TPicture*(TForm* Page)> GetPicture;
};
void SetPluginPageHooks(TPluginPageHooks Hooks);
TPluginPageHooks PluginPageHooks();

enum TPictureSourcePage { spClipArt, spFile, spClipboard, spTwain, spPlugin };

// What both choosers share: the tabs and pages, OK by page, the clipboard
// page and the acquisition button.
class TfrmPictureSource : public TForm {
  VN_CLASS(TfrmPictureSource, TForm)
 public:
  ~TfrmPictureSource() override;

  TTabbedPanel* TabbedPanel1;
  TNotebook* Notebook1;
  TFormPanel* pnlOnePoint = nullptr;
  TfrmOnePointBrowser* OnePointBrowser = nullptr;
  TFormPanel* pnlFile;
  TfrmImageFileBrowser* FileBrowser;
  TImagePanel* imgPanel;
  TButton* btnTwain;
  TImagePanel* ipTwain;
  TFormPanel* pnlPlugin;
  TForm* PluginPage = nullptr;
  TClipboardNotify* ClipboardNotify1;
  TAction* actOK;
  TBitBtn* btnOK;
  TButton* btnCancel;
  TSpeedButton* btnHelp;

  TPictureEx& Picture() const { return *FPicture; }
  // The page of a tab, and the tab of a page (-1 when the dialog has none).
  TPictureSourcePage PageOfTab(int Tab) const { return FPages.at(std::size_t(Tab)); }
  int TabOfPage(TPictureSourcePage Page) const;
  void ShowPage(TPictureSourcePage Page);
  TPictureSourcePage CurrentPage() const;

  bool OKEnabled() const;
  void actOKExecute();
  void btnTwainClick();
  void ClipboardChanged();
  void TabbedPanel1Change();

 protected:
  TfrmPictureSource(TComponent* Owner, bool WithClipArt);
  // The kind the OK of a page gives.
  TImageSource FSource = isFile;

 private:
  std::vector<TPictureSourcePage> FPages;
  std::unique_ptr<TPictureEx> FPicture;
};

class TfrmIllust2 : public TfrmPictureSource {
  VN_CLASS(TfrmIllust2, TfrmPictureSource)
 public:
  explicit TfrmIllust2(TComponent* Owner = nullptr);
  // Takes a copy of Picture and shows the page of Kind.
  bool SetSource(TImageSource Kind, TPicture* Picture);
  // A picture from a scanner goes straight back to the scanner: the dialog
  // is not shown and the result is 1 only when a picture came in.
  TModalResult ShowModal() override;
  TImageSource GetResult(TPicture* Picture) const;
  TImageSource Source() const { return FSource; }
};

class TfrmSelectUserImage : public TfrmPictureSource {
  VN_CLASS(TfrmSelectUserImage, TfrmPictureSource)
 public:
  explicit TfrmSelectUserImage(TComponent* Owner = nullptr);
  // The file page shows the picture's file.
  void SetPicture(TPicture* Picture);
};

// The transform code the Photo CD library takes for the rotation choice
// ("しない", "90", "180", "270") and the two flips.
int PhotoCDTransform(int RotateIndex, bool FlipVertical, bool FlipHorizontal);

class TfrmPhotoCD : public TForm {
  VN_CLASS(TfrmPhotoCD, TForm)
 public:
  explicit TfrmPhotoCD(TComponent* Owner = nullptr);
  ~TfrmPhotoCD() override;

  TRadioGroup* rgSize;
  TRadioGroup* rgColor;
  TComboBox* cmbRotate;
  TCheckBox* cbVert;
  TCheckBox* cbHorz;
  TImagePanel* ipnlView;
  TBitBtn* btnOK;
  TButton* btnCancel;

  AnsiString FileName;
  TPicture& Picture() const { return *FPicture; }
  TPCDAccess& Access() const { return *FAccess; }
  // The first activation opens the file once (a failure is told once).
  void FirstActivate();
  void Render();
  void btnOKClick();

 protected:
  void Activate() override;
  void DoShow() override;

 private:
  std::unique_ptr<TPCDAccess> FAccess;
  std::unique_ptr<TPicture> FPicture;
  bool FTried = false;
};

// The Photo CD dialog becomes the picture-file loader's.
void InstallPhotoCDDialog();
