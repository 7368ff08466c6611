/*
 * Shows the pictures of a source pack as framed thumbnails or as a file list. Painting an item
 * asks ImagePack for its thumbnail; when ImagePack asks back through OnGetImage, ThumbnailNeeded
 * either queues a request with the loader and answers with the placeholder, or loads the picture
 * on the spot. Idle turns then move finished thumbnails from the loader into ImagePack and redraw
 * their items. List items carry their source index as data, so they can be sorted without losing
 * their picture. The loader's settings are changed only after its pack has been taken away.
 */
#include "dialogs/pictures/thumbnail_browser.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QWidget>
#include <algorithm>

#include "base/controls/form_setup.h"
#include "base/controls/watch_cursor.h"
#include "base/geometry_utils.h"
#include "graphics/formats/metafile_canvas.h"
#include "graphics/picture_helpers.h"
#include "platform/gdi/text_api.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mbcs.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/draw_text.h"

VN_PUBLISHED(TfrmImageBrowser) {}

// ---- geometry and text ----

TPoint TThumbnailGrid::Position(int n, TPoint Origin) const {
  // Items run left to right, then down. With 150 by 150 items in a 500 wide view (cells of 160,
  // three columns, margin 15), item 4 is in column 1, row 1, at (175, 160) from a zero origin.
  return TPoint{(n % Columns) * CellW + Origin.X + Margin, (n / Columns) * CellH + Origin.Y};
}

TThumbnailGrid ThumbnailGrid(int ItemW, int ItemH, int ClientW) {
  TThumbnailGrid g;
  // A cell is the item plus a gap of 10; the lower bound of 1 keeps the division below from
  // dividing by zero.
  g.CellW = std::max(1, ItemW + 10);
  g.CellH = std::max(1, ItemH + 10);
  // The gap after the last column counts here, so 470 pixels hold two cells of 160, although three
  // items and two gaps would just fit.
  g.Columns = ClientW / g.CellW;
  if (g.Columns <= 0) {
    // A view narrower than one cell still gets a column, flush left; Position divides by Columns,
    // so it must not stay 0.
    g.Columns = 1;
    g.Margin = 0;
  } else {
    // The last column needs no gap after it, hence the 10 taken off: (500 - (3 * 160 - 10)) / 2
    // gives 15 on the left.
    g.Margin = (ClientW - (g.Columns * g.CellW - 10)) / 2;
  }
  return g;
}

AnsiString EllipsizeText(TCanvas& Canvas, const AnsiString& Text, int Width) {
  if (Canvas.TextWidth(Text) <= Width) return Text;
  // Character boundaries, so a double-byte character is never split.
  std::vector<size_t> ends;
  // These are the offsets where characters start: a one-byte, a two-byte and a one-byte character
  // give 0, 1 and 3. The full length is not among them, so a shortened text loses at least its
  // last character.
  for (size_t i = 0; i < Text.size(); i += vn::SjisCharLen(Text, i)) ends.push_back(i);
  // Going from the longest prefix down, the first that fits is the answer.
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    const AnsiString s = Text.substr(0, *it) + "...";
    if (Canvas.TextWidth(s) <= Width) return s;
  }
  // The bare dots are returned even when they are wider than Width.
  return "...";
}

const TPicture& ThumbnailPlaceholder() {
  // Built on the first call and kept until the process ends; callers share the one object, so they
  // copy it before changing anything.
  static const TPicture* picture = [] {
    auto* p = new TPicture;
    const AnsiString text = "プレビュー作成中..."_sj;
    auto meta = std::make_unique<TMetafile>();
    meta->SetWidth(150);
    meta->SetHeight(150);
    {
      // The inner block ends the canvas before the metafile is handed on, because a metafile
      // canvas stores its recording when it is destroyed.
      TMetafileCanvas c(meta.get(), nullptr);
      c.Brush().SetColor(clWhite);
      c.FillRect(Rect(0, 0, 150, 150));
      c.Font().SetName("MS UI Gothic");
      c.Font().SetCharset(SHIFTJIS_CHARSET);
      c.Font().SetHeight(-12);
      c.Font().SetColor(clBlack);
      // The raw GDI calls below draw through the handle, so the canvas font has to be selected
      // into it first.
      c.RequiredState();
      SetTextColor(c.Handle(), 0);
      SetBkMode(c.Handle(), TRANSPARENT);
      TRect r = Rect(0, 0, 150, 150);
      DrawText(c.Handle(), text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    p->SetGraphicOwned(std::move(meta));
    return p;
  }();
  return *picture;
}

// ---- the loader's pack: source pictures reduced to thumbnails off the window thread ----

class TThumbnailLoadPack : public TCachedImagePack {
 public:
  // Set while the loader holds no request of this pack.
  void Setup(TImagePack* Source, int CellW, int CellH, TColor Transparent, TColor Back) {
    FSource = Source;
    FCellW = CellW;
    FCellH = CellH;
    FTransparent = Transparent;
    FBack = Back;
  }
  // Without a source the pack counts as empty.
  int GetCount() override { return FSource ? FSource->GetCount() : 0; }
  void GetImageRect(int, TRect& Rect) override { Rect = TRect{}; }
  // Runs for the loader, so it uses the cell size and colours copied by Setup and reads nothing
  // from the form.
  void LoadImage(TPictureEx* Picture, int Index) override {
    if (!FSource) throw EImagePack("no source");
    TPictureEx full;
    // A cached pack's cache belongs to the window thread; its own loading
    // raises on failure, so a broken picture simply gives no result.
    if (auto* cached = dynamic_cast<TCachedImagePack*>(FSource))
      cached->LoadImage(&full, Index);
    else
      FSource->GetImageSafe(&full, Index);
    MakeThumbnailOf(full, *Picture, FCellW, FCellH, FTransparent, FBack);
  }

  // Shared by the loader and the form's MakeThumbnail, so a thumbnail looks the same whichever
  // side made it. It touches no members, which lets both threads call it.
  static void MakeThumbnailOf(TPicture& Picture, TPicture& Thumbnail, int CellW, int CellH, TColor Transparent,
                              TColor Back) {
    // Leaves room in the cell for the frame: a 150 by 150 cell bounds the picture to 148 by 138.
    TRect r = FitRectSize(Rect(0, 0, Picture.Width(), Picture.Height()), CellW - 2, CellH - 12);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    // An empty or extremely thin picture can come out with a side of 0; the bitmap keeps at least
    // one pixel each way.
    bitmap->SetSize(std::max(1, r.Width()), std::max(1, r.Height()));
    DrawPictureToBitmap(&Picture, bitmap.get(), Transparent, Back, true);
    Thumbnail.SetGraphicOwned(std::move(bitmap));
  }

 private:
  TImagePack* FSource = nullptr;
  int FCellW = 150, FCellH = 150;
  TColor FTransparent = clNone, FBack = clWhite;
};

// ---- the form ----

namespace {
// Budget for cached thumbnails, turned into a number of pictures by SizeChanged.
constexpr int kCacheBytes = 10485760;

// The data pointer is not an address: it holds the source index as an integer, set when the item
// is added.
int IndexOfItem(const TListItem* Item) { return int(reinterpret_cast<intptr_t>(Item->Data())); }

class ResizeWatch : public QObject {
 public:
  ResizeWatch(QObject* parent, std::function<void()> resized) : QObject(parent), FResized(std::move(resized)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) FResized();
    // False lets the event travel on, so the view still handles its own resize.
    return false;
  }

 private:
  std::function<void()> FResized;
};

// Handle is asked for only when the list already has one; callers must cope with null.
QWidget* ListWidget(TListView* List) { return List->HandleAllocated() ? List->Handle() : nullptr; }
}  // namespace

TfrmImageBrowser::TfrmImageBrowser(TComponent* Owner)
    : TForm(Owner), FWakes(std::make_shared<std::atomic<int>>(0)) {
  SetName("frmImageBrowser");
  SetBorderStyle(bsNone);
  SetClientSize(400, 300);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);

  ImageList1 = new TImageList(this);
  ImageList1->SetName("ImageList1");
  ImageList1->SetWidth(150);
  ImageList1->SetHeight(150);
  imgListSmall = new TImageList(this);
  imgListSmall->SetName("imgListSmall");

  shdwPanelBase = new TShadowPanel(this);
  shdwPanelBase->SetName("shdwPanelBase");
  shdwPanelBase->SetParent(this);
  shdwPanelBase->SetAlign(alClient);
  shdwPanelBase->AlignOffset().SetLeft(8);
  shdwPanelBase->AlignOffset().SetTop(8);
  shdwPanelBase->AlignOffset().SetRight(1);
  shdwPanelBase->AlignOffset().SetBottom(8);
  shdwPanelBase->SetColor(TColor(0xB4B4B4));

  ListView1 = new TListView(this);
  ListView1->SetName("ListView1");
  ListView1->SetParent(shdwPanelBase);
  ListView1->SetAlign(alClient);
  ListView1->SetColor(TColor(0xB4B4B4));
  ListView1->SetReadOnly(true);
  ListView1->SetWordWrap(false);
  ListView1->SetShowHint(true);
  ListView1->SetLargeImages(ImageList1);
  ListView1->SetSmallImages(imgListSmall);
  ListView1->SetOnDrawItem([this](TCustomListView*, TListItem* Item, TCanvas& Canvas, const TRect& IconRect,
                                  const TRect& LabelRect,
                                  bool Selected) { DrawItem(Item, Canvas, IconRect, LabelRect, Selected); });
  ListView1->SetOnResize([this](TObject*) { ArrangeIcons(); });
  ListView1->SetOnColumnClick([this](TObject*, TListColumn* Column) { ColumnClick(Column->Index()); });
  if (QWidget* w = ListWidget(ListView1))
    for (auto* view : w->findChildren<QAbstractItemView*>()) {
      // The cells are arranged to the width, so only the rows scroll; a
      // resized view is arranged again.
      if (qobject_cast<QListView*>(view)) {
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->viewport()->installEventFilter(new ResizeWatch(view, [this] { ArrangeIcons(); }));
      }
      // The action is looked up at click time, so it may be assigned or changed after
      // construction. In Qt a double click starts with a clicked signal, so ClickAction runs ahead
      // of DblClickAction.
      QObject::connect(view, &QAbstractItemView::clicked, view, [this] {
        if (ClickAction) ClickAction->Execute();
      });
      QObject::connect(view, &QAbstractItemView::doubleClicked, view, [this] {
        if (DblClickAction) DblClickAction->Execute();
      });
    }

  ImagePack = new TCustomImagePack(this);
  ImagePack->SetName("ImagePack");
  // A starting value in pictures; SizeChanged replaces it with one that depends on the thumbnail
  // size.
  ImagePack->SetCacheLimit(200);
  ImagePack->OnGetCount = [this](TObject*, int& Count) { Count = FSource ? FSource->GetCount() : 0; };
  ImagePack->OnGetImage = [this](TObject*, TPictureEx* Picture, int No) { ThumbnailNeeded(Picture, No); };

  GlobalNotify1 = new TGlobalNotify(this);
  GlobalNotify1->SetName("GlobalNotify1");
  GlobalNotify1->SetOnIdle([this](TObject*) { Idle(); });
  // Keeps idle turns coming while the user does nothing.
  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetInterval(250);
  Timer1->SetOnTimer([](TObject*) {});

  FLoadPack = std::make_unique<TThumbnailLoadPack>();
  FLoader = std::make_unique<TImageLoadThread>();
  // One posted wake-up per load, so a finished thumbnail is collected on the
  // next idle turn instead of waiting for the timer.
  FLoader->SetOnLoaded([wakes = FWakes] {
    // fetch_add returns the former value, so at most nine wake-ups are in the queue and a tenth is
    // taken back. Nothing is lost by that, since results wait in the loader. The lambdas hold the
    // shared counter and not the form, so a wake-up that arrives after the form is gone does no
    // harm.
    if (wakes->fetch_add(1) > 8) {
      wakes->fetch_sub(1);
      return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [wakes] { wakes->fetch_sub(1); }, Qt::QueuedConnection);
  });
  FListener = std::make_unique<TListener>([this](TObject*, const GUID& Kind) { SourceNotify(Kind); });
  FFileInfo = std::make_unique<TExFileInfo>();
  // The focus moves only if the host form can take it, because VCL raises an exception on focusing
  // a hidden or disabled window.
  SetOnActivate([this](TObject*) {
    TWinControl* host = Parent();
    TCustomForm* form = host ? GetParentForm(host) : nullptr;
    if (form && form->Visible() && form->Enabled() && ListView1->CanFocus()) ListView1->SetFocus();
  });
  // Margins and colour of the icon view, put back when SetReportView leaves the details view.
  FSavedMargins.Assign(&shdwPanelBase->AlignOffset());
  FSavedColor = shdwPanelBase->Color();
  InitializeForm(this);
}

// The worker loads through FLoadPack, so it is stopped before any member goes. Dropping the
// listener next keeps source notifications from reaching a form that is being taken apart.
TfrmImageBrowser::~TfrmImageBrowser() {
  FLoader->Stop();
  FListener.reset();
}

// The pack is borrowed, and the former one must still exist here because its broadcaster is used
// to detach. Null leaves the browser without a source. The items are not rebuilt; call UpdateItems
// or SetItemNames afterwards.
void TfrmImageBrowser::SetImagePack(TImagePack* Pack) {
  if (FSource) FListener->Detach(FSource->Broadcaster());
  // The loader lets go of FLoadPack before Setup rewrites the fields that loading reads.
  FLoader->SetPack(nullptr);
  FSource = Pack;
  if (Pack) FListener->Attach(Pack->Broadcaster());
  FLoadPack->Setup(Pack, ImageList1->Width(), ImageList1->Height(), TransparentColor, BackColor);
  if (FMultiThread && Pack) FLoader->SetPack(FLoadPack.get());
  // Thumbnails of the former pack mean nothing now.
  ImagePack->ClearCache();
}

void TfrmImageBrowser::RefreshThumbnails() {
  // Without requests in hand the loader's settings can change.
  FLoader->ClearRequests();
  // Null when threading is off; putting back the same value keeps that state.
  TImagePack* pack = FLoader->Pack();
  FLoader->SetPack(nullptr);
  FLoadPack->Setup(FSource, ImageList1->Width(), ImageList1->Height(), TransparentColor, BackColor);
  FLoader->SetPack(pack);
  ImagePack->Refresh();
}

// CacheCell is the size of one thumbnail in bytes. The image list must already have its new
// dimensions, since the loader setup, captions and grid are all derived from it.
void TfrmImageBrowser::SizeChanged(int CacheCell) {
  // The list measures its items again.
  ListView1->SetLargeImages(nullptr);
  ListView1->SetLargeImages(ImageList1);
  RefreshThumbnails();
  if (IsReportView())
    AddReportColumns();
  else
    UpdateCaptions();
  ArrangeIcons();
  // Thumbnails of 150 by 150 take 67500 bytes, so 155 of them are kept.
  ImagePack->SetCacheLimit(kCacheBytes / std::max(1, CacheCell));
}

// Makes square cells of at least 16 pixels; the factor 3 is the bytes per pixel of the 24-bit
// thumbnails.
void TfrmImageBrowser::SetThumbnailSize(int Size) {
  Size = std::max(16, Size);
  ImageList1->SetWidth(Size);
  ImageList1->SetHeight(Size);
  SizeChanged(Size * Size * 3);
}

// The cell is larger than the extent asked for: 100 by 80 gives a cell of 104 by 88, in which a
// picture is fitted to 102 by 76. The cache then holds 10485760 / 24000, or 436 thumbnails.
void TfrmImageBrowser::SetThumbnailExtent(int W, int H) {
  W = std::max(8, W);
  H = std::max(8, H);
  ImageList1->SetWidth(W + 4);
  ImageList1->SetHeight(H + 8);
  SizeChanged(W * H * 3);
}

void TfrmImageBrowser::ThumbnailNeeded(TPictureEx* Picture, int Index) {
  if (!FSource) return;
  TPicture full;
  if (FMultiThread) {
    // The request returns no picture, so the placeholder stands in until FetchLoadedThumbnail
    // stores the real thumbnail under the same index.
    FLoader->Request(Index);
    full.Assign(&ThumbnailPlaceholder());
  } else {
    // Without the thread the picture is loaded right here, and painting waits for it.
    FSource->GetImageSafe(&full, Index);
  }
  MakeThumbnail(full, *Picture);
}

void TfrmImageBrowser::MakeThumbnail(TPicture& Picture, TPicture& Thumbnail) const {
  TThumbnailLoadPack::MakeThumbnailOf(Picture, Thumbnail, ImageList1->Width(), ImageList1->Height(),
                                      TransparentColor, BackColor);
}

TListItem* TfrmImageBrowser::ItemOfIndex(int Index) const {
  // In an unsorted list the item sits at its own index, which saves the search; after a sort the
  // loop has to find it.
  if (Index >= 0 && Index < ListView1->ItemCount() && IndexOfItem(ListView1->Items(Index)) == Index)
    return ListView1->Items(Index);
  for (int i = 0; i < ListView1->ItemCount(); ++i)
    if (IndexOfItem(ListView1->Items(i)) == Index) return ListView1->Items(i);
  return nullptr;
}

bool TfrmImageBrowser::FetchLoadedThumbnail() {
  TPictureEx thumbnail;
  const int index = FLoader->GetResult(thumbnail);
  if (index < 0) return false;
  // The cache is filled before the item is redrawn, so that the redraw finds the finished
  // thumbnail. An index that has no item is still cached.
  ImagePack->PutCachedPicture(&thumbnail, index);
  if (TListItem* item = ItemOfIndex(index)) ListView1->UpdateItem(item);
  return true;
}

void TfrmImageBrowser::Idle() {
  if (!FMultiThread) return;
  FetchLoadedThumbnail();
  // More waiting: come round again after the events queued meanwhile.
  if (FLoader->PendingResults() > 0)
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app, [] {}, Qt::QueuedConnection);
  QWidget* w = ListWidget(ListView1);
  // A list with no visible part gives up its thumbnails; they are asked for again when it is next
  // painted.
  if (w && w->visibleRegion().isEmpty()) ImagePack->ClearCache();
}

void TfrmImageBrowser::SourceNotify(const GUID& Kind) {
  // Before the source changes, open requests are dropped so the worker does not go on loading from
  // it; after the change the thumbnails are made anew.
  if (Kind == NK_ImagePackChanging) {
    if (FMultiThread) FLoader->ClearRequests();
  } else if (Kind == NK_ImagePackChanged) {
    RefreshThumbnails();
  }
}

// Turning the thread off empties the loader and takes its pack away. Turning it on only hands the
// pack back; requests follow as thumbnails are asked for.
void TfrmImageBrowser::SetMultiThread(bool Value) {
  if (Value == FMultiThread) return;
  FMultiThread = Value;
  if (!Value) {
    FLoader->Resume();
    FLoader->ClearRequests();
    FLoader->Suspend();
    FLoader->SetPack(nullptr);
  } else if (FSource) {
    // With no source yet, SetImagePack hands over the pack later.
    FLoader->SetPack(FLoadPack.get());
  }
}

// ---- items ----

void TfrmImageBrowser::UpdateItems() {
  const int count = ImagePack->GetCount();
  if (IsReportView()) {
    FillReport(count);
    return;
  }
  ListView1->BeginUpdate();
  ListView1->ClearItems();
  for (int i = 0; i < count; ++i) {
    TListItem* item = ListView1->AddItem();
    // The full name is kept in the first sub-item, because the caption is only a shortened copy
    // that UpdateCaptions recomputes for each cell width. Index 0 reads "No.1".
    item->SubItems()->Add(Format("No.%d", {i + 1}));
    item->SetData(reinterpret_cast<void*>(intptr_t(i)));
  }
  ListView1->EndUpdate();
  UpdateCaptions();
  ArrangeIcons();
}

void TfrmImageBrowser::SetItemNames(TStringList* Names) {
  // Null empties the list. In the details view just the number of names matters, as FillReport
  // gets its names from OnGetImageName.
  const int count = Names ? Names->Count() : 0;
  if (IsReportView()) {
    FillReport(count);
    return;
  }
  ListView1->BeginUpdate();
  ListView1->ClearItems();
  for (int i = 0; i < count; ++i) {
    TListItem* item = ListView1->AddItem();
    item->SubItems()->Add(Names->Strings(i));
    item->SetData(reinterpret_cast<void*>(intptr_t(i)));
  }
  ListView1->EndUpdate();
  UpdateCaptions();
  ArrangeIcons();
}

void TfrmImageBrowser::UpdateCaptions() {
  if (IsReportView()) return;
  // A scratch bitmap with the list's font does the measuring, so no painting canvas is needed.
  TBitmap measure;
  measure.Canvas().Font().Assign(ListView1->Font());
  const int width = ListView1->ItemSize().cx;
  ListView1->BeginUpdate();
  for (int i = 0; i < ListView1->ItemCount(); ++i) {
    TListItem* item = ListView1->Items(i);
    const AnsiString name = item->SubItems()->Count() > 0 ? item->SubItems()->Strings(0) : AnsiString();
    item->SetCaption(EllipsizeText(measure.Canvas(), name, width));
  }
  ListView1->EndUpdate();
}

AnsiString TfrmImageBrowser::InfoTip(TListItem* Item) const {
  if (!Item || Item->SubItems()->Count() == 0) return {};
  const AnsiString& name = Item->SubItems()->Strings(0);
  return name != Item->Caption() ? name : AnsiString();
}

void TfrmImageBrowser::ArrangeIcons() {
  // The details view lays out its own rows. FArranging stops a nested call, as moving items may
  // resize the viewport, whose watcher calls this method again.
  if (IsReportView() || FArranging || ListView1->ItemCount() == 0) return;
  FArranging = true;
  const TSize item = ListView1->ItemSize();
  const TThumbnailGrid grid = ThumbnailGrid(item.cx, item.cy, ListView1->ViewClientRect().Width());
  for (int n = 0; n < ListView1->ItemCount(); ++n)
    ListView1->SetItemPosition(ListView1->Items(n), grid.Position(n, TPoint{0, 0}));
  if (TListItem* s = ListView1->Selected()) s->MakeVisible(false);
  FArranging = false;
}

int TfrmImageBrowser::GetSelectedIndex() const {
  TListItem* s = ListView1->Selected();
  return s ? IndexOfItem(s) : -1;
}

void TfrmImageBrowser::SetSelectedIndex(int Index) {
  // A negative or unknown index clears the selection. The index is that of the source, not the
  // row.
  TListItem* item = Index >= 0 ? ItemOfIndex(Index) : nullptr;
  ListView1->SetSelected(item);
  if (item) item->MakeVisible(false);
}

// ---- details view ----

void TfrmImageBrowser::AddReportColumns() {
  // Columns are added once and stay, so refilling the list does not double them.
  if (ListView1->ColumnCount() > 0) return;
  struct Column {
    const AnsiString& Caption;
    int Width;
    TAlignment Alignment;
  };
  // The order must match the cells FillReport adds: column 0 is the caption and column k is
  // sub-item k - 1.
  const Column columns[] = {{"名前"_sj, 180, taLeftJustify},
                            {"サイズ"_sj, 70, taRightJustify},
                            {"種類"_sj, 110, taLeftJustify},
                            {"更新日時"_sj, 140, taLeftJustify}};
  for (const Column& c : columns) {
    TListColumn* col = ListView1->AddColumn();
    col->SetCaption(c.Caption);
    col->SetAlignment(c.Alignment);
    col->SetWidth(c.Width);
  }
}

void TfrmImageBrowser::FillReport(int Count) {
  // The cursor reference is released when the method returns, whichever way it leaves.
  IPtr<IUnknown> watch = ShowWatchCursor();
  ListView1->BeginUpdate();
  ListView1->ClearItems();
  for (int i = 0; i < Count; ++i) {
    AnsiString name;
    if (OnGetImageName) OnGetImageName(i, name);
    TListItem* item = ListView1->AddItem();
    item->SetCaption(ExtractFileName(name));
    // Every row answers its own index, found or not.
    item->SetData(reinterpret_cast<void*>(intptr_t(i)));
    const bool folder = DirectoryExists(name);
    // A name that leads to no file or folder, such as an empty one without OnGetImageName, keeps
    // its row but gets no icon or cells.
    if (!folder && !FileExists(name)) continue;
    vn::shell::SHFILEINFOA info;
    FFileInfo->GetFileInfo(name, info);
    auto known = std::find_if(FSmallIcons.begin(), FSmallIcons.end(),
                              [&](const std::pair<int, int>& p) { return p.first == info.iIcon; });
    if (known == FSmallIcons.end()) {
      TBitmap icon;
      const vn::Dib dib = vn::shell::SystemSmallImages().Icon(info.iIcon, imgListSmall->Width());
      // An icon that cannot be had is remembered as -1, so it is not fetched again for later rows.
      int at = -1;
      if (!dib.Empty()) {
        icon.SetHandle(std::make_shared<vn::Dib>(dib));
        at = imgListSmall->Add(&icon, nullptr);
      }
      known = FSmallIcons.insert(FSmallIcons.end(), {info.iIcon, at});
    }
    item->SetImageIndex(known->second);
    // A folder gets an empty cell instead of none, which keeps the type and date in their columns.
    // A file of 1536000 bytes shows 1,500KB.
    item->SubItems()->Add(folder ? AnsiString() : FormatFloat(",0KB", double(FileSizeByName(name)) / 1024));
    item->SubItems()->Add(info.szTypeName);
    TDateTime age;
    item->SubItems()->Add(FileAge(name, age) && age != 0 ? DateTimeToStr(age) : AnsiString());
  }
  ListView1->EndUpdate();
  FReportCount = Count;
  AddReportColumns();
  // Forgetting the sorted column makes the call below sort by name ascending; otherwise it could
  // count as a second click and reverse the order.
  FSortColumn = -1;
  ColumnClick(0);
}

void TfrmImageBrowser::ColumnClick(int Column) {
  // FSortColumn holds the column last sorted ascending, or -1. Clicking column 1 three times gives
  // ascending, descending, ascending.
  const bool descending = Column == FSortColumn;
  FSortColumn = descending ? -1 : Column;
  auto text = [Column](TListItem* i) -> AnsiString {
    if (Column == 0) return i->Caption();
    return Column - 1 < i->SubItems()->Count() ? i->SubItems()->Strings(Column - 1) : AnsiString();
  };
  ListView1->CustomSort(
      [&](TListItem* a, TListItem* b, intptr_t) {
        const int c = AnsiCompareText(text(a), text(b));
        return descending ? -c : c;
      },
      0);
}

void TfrmImageBrowser::SetReportView(bool Details) {
  if (Details == IsReportView()) return;
  // The rows differ between the views, so the list is left empty and the caller has to fill it
  // again.
  ListView1->ClearItems();
  if (Details) {
    ListView1->SetViewStyle(vsReport);
    for (int i = 0; i < 4; ++i) shdwPanelBase->AlignOffset().SetValue(i, 1);
    shdwPanelBase->SetColor(clWhite);
    ListView1->SetColor(clWhite);
  } else {
    ListView1->SetViewStyle(vsIcon);
    shdwPanelBase->AlignOffset().Assign(&FSavedMargins);
    shdwPanelBase->SetColor(FSavedColor);
    ListView1->SetColor(FSavedColor);
  }
  // The margins set above take effect with this new layout.
  shdwPanelBase->Realign();
}

// ---- drawing ----

void TfrmImageBrowser::DrawItem(TListItem* Item, TCanvas& Canvas, const TRect& IconRect, const TRect& LabelRect,
                                bool Selected) {
  TPicture thumbnail;
  // Goes through the cache, and on to ThumbnailNeeded when ImagePack has to ask for the picture.
  ImagePack->GetImage(&thumbnail, IndexOfItem(Item));
  const int tw = thumbnail.Width(), th = thumbnail.Height();
  TRect r = IconRect;
  if (TightFrame) {
    // The tight frame wraps the thumbnail itself: 100 by 60 gets a frame of 104 by 64, and the
    // shrink of 2 below leads back to 100 by 60.
    r = CenterRectAt(Rect(0, 0, tw, th),
                     TPoint{(IconRect.Left + IconRect.Right) / 2, (IconRect.Top + IconRect.Bottom) / 2});
    InflateRect(r, 2, 2);
  }
  Canvas.Brush().SetColor(BackColor);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.FillRect(r);
  DrawEdge(Canvas.Handle(), r, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
  const int shrink = TightFrame ? 2 : 3;
  InflateRect(r, -shrink, -shrink);
  if (tw > 0 && th > 0) {
    const TRect t = CenterRectAt(Rect(0, 0, tw, th), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    Canvas.StretchDraw(t, thumbnail.Graphic());
  }
  if (Selected) {
    Canvas.Pen().SetColor(clNavy);
    Canvas.Pen().SetWidth(3);
    // Keeps the 3 pixel border within IconRect. Width and style are reset below because the canvas
    // may go on to draw other items.
    Canvas.Pen().SetStyle(psInsideFrame);
    Canvas.Brush().SetStyle(bsClear);
    Canvas.Rectangle(IconRect);
    Canvas.Pen().SetWidth(1);
    Canvas.Pen().SetStyle(psSolid);
  }
  // The label hugs its text, centred under the icon.
  const AnsiString& caption = Item->Caption();
  // In a 150 wide label area, text of 56 pixels gets a box of 60 that starts 45 from the left;
  // longer text is held to the area's width.
  const int textW = std::min(LabelRect.Width(), Canvas.TextWidth(caption) + 4);
  const int left = LabelRect.Left + (LabelRect.Width() - textW) / 2;
  const TRect label = Rect(left, LabelRect.Top, left + textW, LabelRect.Top + Canvas.TextHeight("Ag") + 2);
  Canvas.Brush().SetStyle(bsSolid);
  Canvas.Brush().SetColor(Selected ? clNavy : ListView1->Color());
  Canvas.Font().SetColor(Selected ? clWhite : ListView1->Font()->Color());
  Canvas.TextRect(label, label.Left + 2, label.Top + 1, caption);
}

// ---- holding the thread off ----

TImageBrowserMultiThreadOff::TImageBrowserMultiThreadOff(TfrmImageBrowser* Browser)
    : FBrowser(Browser), FMultiThread(Browser ? Browser->MultiThread() : false) {
  // The mode found on entry is what the destructor restores, so nested holds work: an inner one
  // saves false and leaves the thread off. The browser must outlive this object.
  if (FBrowser) FBrowser->SetMultiThread(false);
}

TImageBrowserMultiThreadOff::~TImageBrowserMultiThreadOff() {
  if (FBrowser) FBrowser->SetMultiThread(FMultiThread);
}

// Keep the returned reference: dropping it ends the hold at once.
IPtr<IUnknown> DisableBrowserThread(TfrmImageBrowser* Browser) {
  return IPtr<IUnknown>((new TImageBrowserMultiThreadOff(Browser))->AsUnknown());
}
