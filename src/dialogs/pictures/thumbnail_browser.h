#pragma once
// The thumbnail browser every picture chooser embeds: the pictures of a
// source image pack as a grid of thumbnails or a details list. Pictures are
// loaded and reduced to thumbnails on a worker thread, newest request
// first; the window thread only collects finished thumbnails, one per idle
// turn, so it never waits for a picture.
#include <atomic>
#include <memory>

#include "base/controls/panels.h"
#include "base/global_notify.h"
#include "base/interface_base.h"
#include "graphics/picture_loader.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/timers.h"
#include "platform/vcl/views.h"

class TThumbnailLoadPack;

// The name callback: the full path of item Index.
using TImageNameEvent = std::function<void(int Index, AnsiString& Name)>;

// Cell geometry of the thumbnail view: the top-left corner of item n.
struct TThumbnailGrid {
  int CellW = 0, CellH = 0, Columns = 1, Margin = 0;
  TPoint Position(int n, TPoint Origin) const;
};
TThumbnailGrid ThumbnailGrid(int ItemW, int ItemH, int ClientW);

// Text, else its longest prefix of whole characters followed by "..."
// that fits Width on Canvas.
AnsiString EllipsizeText(TCanvas& Canvas, const AnsiString& Text, int Width);

// The shared "preview being made" picture: a metafile, made on first use.
const TPicture& ThumbnailPlaceholder();

class TfrmImageBrowser : public TForm {
  VN_CLASS(TfrmImageBrowser, TForm)
 public:
  explicit TfrmImageBrowser(TComponent* Owner = nullptr);
  ~TfrmImageBrowser() override;

  TShadowPanel* shdwPanelBase;
  TListView* ListView1;
  TCustomImagePack* ImagePack;
  TImageList* ImageList1;
  TGlobalNotify* GlobalNotify1;
  TTimer* Timer1;
  TImageList* imgListSmall;

  TImagePack* SourcePack() const { return FSource; }
  void SetImagePack(TImagePack* Pack);
  void SetThumbnailSize(int Size);
  void SetThumbnailExtent(int W, int H);
  int GetThumbnailWidth() const { return ImageList1->Width(); }
  void SetReportView(bool Details);
  bool IsReportView() const { return ListView1->ViewStyle() == vsReport; }
  void UpdateItems();
  void SetItemNames(TStringList* Names);
  int GetSelectedIndex() const;
  void SetSelectedIndex(int Index);
  bool MultiThread() const { return FMultiThread; }
  void SetMultiThread(bool Value);

  bool TightFrame = false;
  TColor BackColor = TColor(0xFFFFFF);
  TColor TransparentColor = clNone;
  TBasicAction* ClickAction = nullptr;
  TBasicAction* DblClickAction = nullptr;
  TImageNameEvent OnGetImageName;

  // What the window does on its own, callable by tests.
  void ArrangeIcons();
  void UpdateCaptions();
  // Collects one finished thumbnail; true when there was one.
  bool FetchLoadedThumbnail();
  // The thumbnail of a loaded picture for the current cell size.
  void MakeThumbnail(TPicture& Picture, TPicture& Thumbnail) const;
  // The full name of an item when it differs from its caption, else empty.
  AnsiString InfoTip(TListItem* Item) const;
  void ColumnClick(int Column);
  void DrawItem(TListItem* Item, TCanvas& Canvas, const TRect& IconRect, const TRect& LabelRect, bool Selected);
  TImageLoadThread& Loader() const { return *FLoader; }
  int ReportCount() const { return FReportCount; }

 private:
  void ThumbnailNeeded(TPictureEx* Picture, int Index);
  void SourceNotify(const GUID& Kind);
  void AddReportColumns();
  void FillReport(int Count);
  void RefreshThumbnails();
  void SizeChanged(int CacheCell);
  void Idle();
  TListItem* ItemOfIndex(int Index) const;

  TImagePack* FSource = nullptr;
  std::unique_ptr<TThumbnailLoadPack> FLoadPack;
  std::unique_ptr<TImageLoadThread> FLoader;
  std::unique_ptr<TListener> FListener;
  std::unique_ptr<TExFileInfo> FFileInfo;
  std::vector<std::pair<int, int>> FSmallIcons;  // system icon -> imgListSmall index
  bool FMultiThread = true;
  int FReportCount = -1;
  int FSortColumn = -1;
  TAlignOffset FSavedMargins;
  TColor FSavedColor = clNone;
  bool FArranging = false;
  // Wake-ups posted by the loader that the window thread has not seen yet.
  std::shared_ptr<std::atomic<int>> FWakes;
};

// Holds a browser's thread off for as long as the reference lives.
class TImageBrowserMultiThreadOff : public TAutoFreeInterface {
 public:
  explicit TImageBrowserMultiThreadOff(TfrmImageBrowser* Browser);
  ~TImageBrowserMultiThreadOff() override;

 private:
  TfrmImageBrowser* FBrowser;
  bool FMultiThread;
};

IPtr<IUnknown> DisableBrowserThread(TfrmImageBrowser* Browser);
