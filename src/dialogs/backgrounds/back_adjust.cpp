/*
 * Runs the dialog that adjusts a background: tiling, crop, effects and an overlay frame, each an
 * embedded form on its own tab beside a preview. LoadFrom copies the background into FBack and its
 * image into FWork. The crop and effect pages work on FWork, and its NK_Changed runs WorkChanged,
 * which puts the image into FBack and updates the preview; tiling and frame settings go to FBack
 * and are announced through OnChange. RunBackgroundAdjustment copies the result to the caller's
 * object only on mrOk. EditFill must be set before LoadFrom, as it selects the colour spec being
 * edited.
 */
#include "dialogs/backgrounds/back_adjust.h"

#include "base/change_notification.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/panels.h"
#include "base/controls/spin_edit.h"
#include "base/controls/tabbed_panel.h"
#include "base/geometry_utils.h"
#include "base/picture_utils.h"
#include "dialogs/backgrounds/back_preview.h"
#include "dialogs/backgrounds/background_dialog.h"
#include "dialogs/backgrounds/background_state.h"
#include "dialogs/backgrounds/effect_editor.h"
#include "dialogs/content/catalogue.h"
#include "dialogs/content/shade.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/pictures/clip_editor.h"
#include "dialogs/pictures/source_dialogs_controls.h"
#include "dialogs/pictures/thumbnail_browser.h"
#include "editor/data_module.h"
#include "editor/main_form.h"
#include "graphics/fill_style.h"
#include "graphics/image_data.h"
#include "graphics/image_packs.h"
#include "graphics/picture_files.h"
#include "layout/faces/face_info.h"
#include "layout/objects/back_image.h"
#include "layout/objects/object_list_utils.h"
#include "layout/site/ghosts.h"
#include "platform/gdi/dc.h"
#include "platform/rtl/file_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numerics.h"
#include "platform/rtl/str_utils.h"
#include "platform/shell/shell.h"
#include "platform/vcl/actions.h"
#include "platform/vcl/application.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/range_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

using namespace vn::dialogs;

namespace {

constexpr int kAdjustHelp = 4001;
constexpr int kWidth = 700, kHeight = 500;
// The notebook starts 36 pixels down and keeps 8 free below it: 500 - 36 - 8 = 456.
constexpr int kPageW = 460, kPageH = kHeight - 36 - 8;
const char* const kFrameIndex = "Data\\BackGrnd\\BackFram.dat";
// Percent of the picture on each side in which the crop may lie.
constexpr int kClipMargin = 10;

}  // namespace

VN_PUBLISHED(TfrmBackTilingEditor) {}
VN_PUBLISHED(TfrmBackClipEditor) {}
VN_PUBLISHED(TfrmBackFrameEditor) {}
VN_PUBLISHED(TfrmBackImageEditor) {}

// ---- tiling ----

TfrmBackTilingEditor::TfrmBackTilingEditor(TComponent* Owner) : TForm(Owner) {
  SetName("frmBackTilingEditor");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(kPageW - 16, kPageH - 16);
  ipImage = Place<TImagePanel>(this, this, "ipImage", 8, 8, kPageW - 32, kPageH - 100);
  ipImage->SetAnchors({akLeft, akTop, akRight, akBottom});
  cbTile = Place<TCheckBox>(this, this, "cbTile", 8, kPageH - 84, 260, 22, "並べて表示(&T)"_sj);
  cbTile->SetHint("ｲﾒｰｼﾞを並べて表示します"_sj);
  cbEveryLine = Place<TCheckBox>(this, this, "cbEveryLine", 28, kPageH - 56, 260, 22, "交互に並べる(&E)"_sj);
  cbEveryLine->SetHint("ｲﾒｰｼﾞを並べる際に交互にします"_sj);
  // Alternating rows make sense only with tiling, so this box follows cbTile; SetTile and Clicked
  // keep the two in step.
  cbEveryLine->SetEnabled(false);
  for (TCheckBox* b : {cbTile, cbEveryLine}) {
    b->SetAnchors({akLeft, akBottom});
    b->SetOnClick([this](TObject*) { Clicked(); });
  }
}

// The listener goes first, so that no broadcast reaches ipImage while the form is being taken
// apart.
TfrmBackTilingEditor::~TfrmBackTilingEditor() { FListener.reset(); }

// FLoading keeps Clicked from announcing a value set by code as if the user had changed it.
// SetTileShift does the same.
void TfrmBackTilingEditor::SetTile(bool Value) {
  FLoading = true;
  cbTile->SetChecked(Value);
  cbEveryLine->SetEnabled(Value);
  FLoading = false;
}
bool TfrmBackTilingEditor::GetTile() const { return cbTile->Checked(); }
void TfrmBackTilingEditor::SetTileShift(bool Value) {
  FLoading = true;
  cbEveryLine->SetChecked(Value);
  FLoading = false;
}
bool TfrmBackTilingEditor::GetTileShift() const { return cbEveryLine->Checked(); }

// The old listener is removed before the pointer changes, since its callback reads FImageData. The
// data are not owned here: their owner has to pass null before they go, as the dialog's destructor
// does.
void TfrmBackTilingEditor::SetImageData(TImageData* ImageData) {
  FListener.reset();
  FImageData = ImageData;
  if (!ImageData) return;
  FListener = std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
    if (Kind == NK_PictureChanged) ipImage->SetPicture(FImageData->Picture());
  });
  FListener->Attach(ImageData->Broadcaster());
  ipImage->SetPicture(ImageData->Picture());
}

void TfrmBackTilingEditor::Clicked() {
  cbEveryLine->SetEnabled(cbTile->Checked());
  if (!FLoading && OnChange) OnChange(this);
}

// ---- crop ----

TfrmBackClipEditor::TfrmBackClipEditor(TComponent* Owner) : TForm(Owner), FFace(std::make_unique<TFaceInfo>()) {
  SetName("frmBackClipEditor");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(kPageW - 16, kPageH - 16);
  // 456 - 16 - 150 gives a box of 290 pixels; placed 8 down in a form of 440 it leaves 142 below
  // for the controls.
  const int boxH = kPageH - 16 - 150;
  pnlClip = Place<TPanelEx>(this, this, "pnlClip", 8, 8, kPageW - 32, boxH);
  pnlClip->SetBevelOuter(bvLowered);
  pnlClip->SetColor(TColor(0x808080));
  pnlClip->SetCaption(AnsiString());
  pnlClip->SetAnchors({akLeft, akTop, akRight, akBottom});
  ClipEditor1 = new TClipEditor(this);
  ClipEditor1->SetName("ClipEditor1");
  ClipEditor1->SetLogSize(201, 150);
  ClipEditor1->Scaler()->SetUnitDPI(254);
  ClipEditor1->Scaler()->SetScale(50);
  ClipEditor1->SetDoubleBuffered(true);
  ClipEditor1->SetBorder(false);
  ClipEditor1->SetColor(TColor(0xC0C0C0));
  ClipEditor1->SetParent(pnlClip);
  ClipEditor1->SetMargin(kClipMargin);
  ClipEditor1->SetKeepAspect(true);
  ClipEditor1->SetAspectLocked(true);
  ClipEditor1->SetOnDrawFrame([this](TCanvas* c, const TRect& r) { DrawFaceOnClip(c, *FFace, r); });
  // FImageData is read when the handler runs, not when it is set, so a dragged crop goes to
  // whatever image SetImageData attached last.
  ClipEditor1->SetOnClearGhost([this](TObject*) { ClipEditor1->StoreDraggedClip(FImageData); });
  pnlClip->SetOnResize([this](TObject*) { ClipEditor1->FitToParent(); });
  int y = boxH + 14;
  PlaceLabel(this, "lblNote", 8, y, "※マウスで背景型を移動します"_sj);
  lblPosition = PlaceLabel(this, "lblPosition", 200, y, AnsiString());
  y += 26;
  PlaceLabel(this, "lblMoveUnit", 8, y + 4, "移動(×10ピクセル)"_sj);
  esMoveUnit = Place<TExSpinEdit>(this, this, "esMoveUnit", 130, y, 64, 22);
  esMoveUnit->SetMinValue(1);
  esMoveUnit->SetMaxValue(1000);
  // The value counts pixels while the box shows tens of pixels: the starting value 10 reads 1.0
  // and moves the crop by 10 pixels, and the limits 1 and 1000 read 0.1 and 100.0.
  esMoveUnit->SetValueRatio(10);
  esMoveUnit->SetDisplayFormat("%.1f");
  esMoveUnit->SetIncrement(10);
  esMoveUnit->SetValue(10);
  // The order up, down, left, right is the index that MoveClick uses in dx and dy, so names,
  // captions, places and steps must change together.
  const char* const moveNames[4] = {"btnUp", "btnDown", "btnLeft", "btnRight"};
  const AnsiString moveCaptions[4] = {"↑"_sj, "↓"_sj, "←"_sj, "→"_sj};
  const TPoint movePlace[4] = {{242, y - 2}, {242, y + 52}, {210, y + 25}, {274, y + 25}};
  for (int i = 0; i < 4; ++i) {
    btnMove[i] =
        Place<TSpeedButton>(this, this, moveNames[i], movePlace[i].X, movePlace[i].Y, 30, 26, moveCaptions[i]);
    btnMove[i]->SetTag(i);
    btnMove[i]->SetOnClick([this, i](TObject*) { MoveClick(i); });
  }
  PlaceLabel(this, "lblEdge", 318, y + 4, "端に移動"_sj);
  // The same order as the cases in EdgeClick: top, bottom, left, right. The buttons fill two
  // columns, so index 2 comes at 318, y + 54 and index 3 beside it at 372.
  const char* const edgeNames[4] = {"btnTop", "btnBottom", "btnLeftEdge", "btnRightEdge"};
  const AnsiString edgeCaptions[4] = {"上端"_sj, "下端"_sj, "左端"_sj, "右端"_sj};
  for (int i = 0; i < 4; ++i) {
    btnEdge[i] = Place<TSpeedButton>(this, this, edgeNames[i], 318 + (i % 2) * 54, y + 24 + (i / 2) * 30, 50, 26,
                                     edgeCaptions[i]);
    btnEdge[i]->SetTag(i);
    btnEdge[i]->SetOnClick([this, i](TObject*) { EdgeClick(i); });
  }
  btnReset = Place<TButton>(this, this, "btnReset", 8, y + 40, 100, 28, "リセット"_sj);
  btnReset->SetHint("標準の位置にリセットします"_sj);
  btnReset->SetOnClick([this](TObject*) { Reset(); });
  for (TControl* c : std::initializer_list<TControl*>{lblPosition, esMoveUnit, btnReset})
    c->SetAnchors({akLeft, akBottom});
  for (int i = 0; i < 4; ++i) {
    btnMove[i]->SetAnchors({akLeft, akBottom});
    btnEdge[i]->SetAnchors({akLeft, akBottom});
  }
}

// The form owns ClipEditor1, which therefore goes only after members such as FFace. Its handlers
// use those members, so they are cleared here, and a running drag is cancelled before that while
// they still work.
TfrmBackClipEditor::~TfrmBackClipEditor() {
  CancelDrag();
  FListener.reset();
  ClipEditor1->SetOnClearGhost(nullptr);
  ClipEditor1->SetOnDrawFrame(nullptr);
}

// The ghost list can be busy with another site, whose drag must go on; only one that belongs to
// ClipEditor1 is cancelled.
void TfrmBackClipEditor::CancelDrag() {
  if (TGhostList* ghosts = GhostList(); ghosts && ghosts->Site() == ClipEditor1) ghosts->CancelGhosts();
}

void TfrmBackClipEditor::DoHide() {
  CancelDrag();
  TForm::DoHide();
}

void TfrmBackClipEditor::SetImageData(TImageData* ImageData) {
  FListener.reset();
  FImageData = ImageData;
  if (!ImageData) return;
  FListener = std::make_unique<TListener>([this](TObject*, const GUID& Kind) { Changed(Kind); });
  FListener->Attach(ImageData->Broadcaster());
  // The copy is marked stale and a change is played by hand, so that picture and crop appear at
  // once rather than at the first broadcast.
  FPictureStale = true;
  Changed(NK_Changed);
}

// The face is copied, so the caller's object is not needed afterwards. DrawFaceOnClip and Reset
// both read this copy.
void TfrmBackClipEditor::SetFace(const TFaceInfo* Face) { FFace->Assign(Face); }

// The condition for MoveClick and EdgeClick to act, and for the dialog to show the crop tab. An
// empty image fails before its filter is asked.
bool TfrmBackClipEditor::IsClipApplicable() const {
  return FImageData && !FImageData->IsEmpty() && FImageData->ClipFilter().IsApplicable(&FImageData->Picture());
}

TRect TfrmBackClipEditor::ClipRect() const { return FImageData ? FImageData->ClipFilter().ClipRect() : TRect{}; }

// NK_Destroying only drops the pointer, as the data are about to go. NK_PictureChanged just marks
// the editor's copy stale, and the next NK_Changed fetches the picture. After a change of image
// size the old crop no longer fits, so the standard one is computed again.
void TfrmBackClipEditor::Changed(const GUID& Kind) {
  if (Kind == NK_Destroying) {
    FImageData = nullptr;
    return;
  }
  if (!FImageData) return;
  if (Kind == NK_PictureChanged) FPictureStale = true;
  if (Kind == NK_ImageSizeChanged) {
    Reset();
    return;
  }
  // FShowing shuts out changes that the calls below might set off in turn, which would otherwise
  // enter this method again.
  if (Kind != NK_Changed || FShowing) return;
  FShowing = true;
  // A filter's change keeps the picture: no copy of a large one each time.
  if (FPictureStale) ClipEditor1->SetPicture(&FImageData->Picture());
  FPictureStale = false;
  const TRect r = ClipRect();
  ClipEditor1->SetClipRect(r);
  if (r != FShown) {
    FShown = r;
    lblPosition->SetCaption(Format("左:%d 上:%d / 幅:%d 高:%d(ピクセル)"_sj,
                                   {int(r.Left), int(r.Top), int(r.Width()), int(r.Height())}));
  }
  FShowing = false;
}

// Moves the crop to R, which is in picture pixels and may reach into the margin. Only the filter
// is written here; ClipEditor1 and the position label follow in Changed once the image data
// announce the change.
void TfrmBackClipEditor::SetClip(TRect R) {
  if (!FImageData) return;
  // Kept inside the editor's area: the picture grown by its margin.
  const int mx = ClipEditor1->MarginX(), my = ClipEditor1->MarginY();
  // Shifted into the editor's coordinates, where the margin starts at 0. With a MarginX of 100, a
  // Left of -130 becomes -30, an offset of 30 is needed to bring it inside, and the final shift of
  // 30 - 100 leaves -100, the outer edge of the margin. The size of R stays as it was.
  OffsetRect(R, mx, my);
  TPoint offset{0, 0};
  CalcKeepInsideOffset(R, {0, 0, ClipEditor1->LogWidth(), ClipEditor1->LogHeight()}, offset);
  OffsetRect(R, offset.X - mx, offset.Y - my);
  FImageData->ClipFilter().SetClipRect(R);
}


void TfrmBackClipEditor::MoveClick(int Tag) {
  if (!IsClipApplicable()) return;
  // A click with a value out of range only corrects the box and moves nothing: 0 becomes the
  // minimum 1, a value too large becomes 1000. The next click then moves by the corrected step.
  if (IsSpinEditValueInvalid(esMoveUnit)) {
    esMoveUnit->SetValue(esMoveUnit->Value() < esMoveUnit->MinValue() ? esMoveUnit->MinValue()
                                                                      : esMoveUnit->MaxValue());
    return;
  }
  const int step = esMoveUnit->Value();
  const int dx[4] = {0, 0, -step, step}, dy[4] = {-step, step, 0, 0};
  if (Tag < 0 || Tag > 3) return;
  TRect r = ClipRect();
  OffsetRect(r, dx[Tag], dy[Tag]);
  SetClip(r);
}

// Lines the crop up with the edge of the picture itself, not of the margin around it, and keeps
// its size. For a picture 800 high and a crop from 100 to 400, the bottom case shifts by 800 -
// 400, giving 500 to 800.
void TfrmBackClipEditor::EdgeClick(int Tag) {
  if (!IsClipApplicable() || Tag < 0 || Tag > 3) return;
  const int w = FImageData->Picture().Width(), h = FImageData->Picture().Height();
  TRect r = ClipRect();
  switch (Tag) {
    case 0: OffsetRect(r, 0, -r.Top); break;
    case 1: OffsetRect(r, 0, h - r.Bottom); break;
    case 2: OffsetRect(r, -r.Left, 0); break;
    default: OffsetRect(r, w - r.Right, 0); break;
  }
  SetClip(r);
}

// The crop is derived from the width and height of the face with its bleed, so SetFace must have
// been called before the result means anything.
void TfrmBackClipEditor::Reset() {
  if (!FImageData) return;
  TRect bleed;
  FFace->GetBleedRect(bleed);
  FImageData->ResetClipRect(bleed.Width(), bleed.Height());
}


// ---- overlay frame ----

TfrmBackFrameEditor::TfrmBackFrameEditor(TComponent* Owner) : TForm(Owner) {
  SetName("frmBackFrameEditor");
  SetBorderStyle(bsNone);
  SetShowHint(true);
  SetClientSize(kPageW - 16, kPageH - 16);
  auto* top = PutTopRow(this, this, "pnlTop");
  lblGenre = Place<TLabel>(top, this, "lblGenre", 8, 9, 36, 18, "種類"_sj);
  cmbGenre = Place<TComboBox>(top, this, "cmbGenre", 48, 5, 200, 24);
  cmbGenre->SetStyle(csDropDownList);
  cmbGenre->SetOnChange([this](TObject*) { cmbGenreChange(); });

  auto* bottom = Place<TPanel>(this, this, "pnlBottom", 0, 0, kPageW - 16, 72);
  bottom->SetAlign(alBottom);
  bottom->SetBevelOuter(bvNone);
  bottom->SetCaption(AnsiString());
  btnChangeColor = Place<TSpeedButton>(bottom, this, "btnChangeColor", 8, 6, 104, 28, "色の変更"_sj);
  btnChangeColor->SetHint("フレームの色を変更します"_sj);
  // Being a group of its own that may be all up, the button can stay down while the colour popup
  // is open and be released by code when it closes.
  btnChangeColor->SetGroupIndex(1);
  btnChangeColor->SetAllowAllUp(true);
  btnChangeColor->SetOnClick([this](TObject*) { btnChangeColorClick(); });
  btnBlendCancel = Place<TButton>(bottom, this, "btnBlendCancel", 120, 6, 96, 28, "選択解除"_sj);
  btnBlendCancel->SetEnabled(false);
  btnBlendCancel->SetOnClick([this](TObject*) { btnBlendCancelClick(); });
  cbShade = Place<TCheckBox>(bottom, this, "cbShade", 228, 10, 120, 22, "ぼかす"_sj);
  cbShade->SetHint("フレームをぼかすかどうか決めます"_sj);
  cbShade->SetEnabled(false);
  cbShade->SetOnClick([this](TObject*) { ClickAction(); });
  lblBlendRatio = PlaceLabel(bottom, "lblBlendRatio", 8, 46, "混ぜる割合"_sj);
  tbBlendRatio = Place<TTrackBar>(bottom, this, "tbBlendRatio", 80, 38, 220, 30);
  tbBlendRatio->SetMin(0);
  tbBlendRatio->SetMax(100);
  tbBlendRatio->SetPageSize(10);
  tbBlendRatio->SetFrequency(10);
  tbBlendRatio->SetHint("フレームの混ぜる割合を調整します"_sj);
  tbBlendRatio->SetOnChange([this](TObject*) { RatioTrackChange(); });
  seBlendRatio = Place<TExSpinEdit>(bottom, this, "seBlendRatio", 308, 42, 56, 22);
  seBlendRatio->SetMinValue(0);
  seBlendRatio->SetMaxValue(100);
  seBlendRatio->SetHint(tbBlendRatio->Hint());
  seBlendRatio->SetOnChange([this](TObject*) { RatioEditChange(); });
  PlaceLabel(bottom, "lblPercent", 368, 46, "%");

  pnlWarning = PutWarningPanel(this, this, "フレームデータが見つかりません。"_sj);
  FormPanel1 = Place<TFormPanel>(this, this, "FormPanel1", 0, 34, kPageW - 16, 200);
  FormPanel1->SetAlign(alClient);
  actClick = new TAction(this);
  actClick->SetName("actClick");
  actClick->SetOnExecute([this](TObject*) { ClickAction(); });
  ImagePack = new TFileImagePack(this);
  ImagePack->SetName("ImagePack");
  if (dataMain)
    ImagePack->OnFileLoad = [](TObject* Sender, const AnsiString& FileName, TPicture* Picture) {
      dataMain->LoadFileThumbnail(Sender, FileName, Picture);
    };
  ImageBrowser = new TfrmImageBrowser(this);
  ImageBrowser->SetHint("背景に乗せるフレームを選んで下さい"_sj);
  ImageBrowser->ClickAction = actClick;
  ImageBrowser->SetImagePack(ImagePack);
  ImageBrowser->SetThumbnailSize(64);
  FormPanel1->SetForm(ImageBrowser);
  // The dialog has to work without the index: FFrames then stays null, the genre list is empty and
  // disabled, and ListGenre shows the warning in place of the browser.
  try {
    const AnsiString index = LocateContent(kFrameIndex);
    if (!index.empty()) FFrames = std::make_unique<TShadeList>(index);
  } catch (const Exception&) {
    FFrames.reset();
  }
  FillGenres();
}

TfrmBackFrameEditor::~TfrmBackFrameEditor() {
  // The loader may be asking this form for a picture: it stops before the form's parts go.
  ImageBrowser->SetImagePack(nullptr);
  FPopup.Release();
}

void TfrmBackFrameEditor::FillGenres() {
  // A reference, so a remembered genre out of range is corrected in the run state itself: with 5
  // genres, 7 becomes 0. The methods below then only have to check the upper bound.
  int& genre = BackgroundRunState().FrameGenre;
  FLoading = true;
  cmbGenre->Items()->Clear();
  if (FFrames) cmbGenre->Items()->Assign(FFrames->Sections());
  const int count = cmbGenre->Items()->Count();
  if (genre < 0 || genre >= count) genre = 0;
  cmbGenre->SetItemIndex(count > 0 ? genre : -1);
  cmbGenre->SetEnabled(count > 0);
  lblGenre->SetEnabled(count > 0);
  // cmbGenreChange was kept quiet while the list was filled, so the files are listed once, by the
  // call below.
  FLoading = false;
  ListGenre();
}

void TfrmBackFrameEditor::ListGenre() {
  // Held until the method returns, so that the browser's thread stays off while the file list is
  // replaced.
  IPtr<IUnknown> hold = DisableBrowserThread(ImageBrowser);
  const int genre = BackgroundRunState().FrameGenre;
  AnsiString found;
  ImagePack->FileList().Clear();
  if (FFrames && genre < FFrames->Count()) {
    const TShadeInfo& g = FFrames->Items(genre);
    found = LocateContentFolderFile(g.Folder());
    if (!found.empty()) {
      const AnsiString folder = ExtractFilePath(found);
      // One file is added for each entry, in the same order, so an index in the browser is also
      // the index in TShadeInfo. UpdateButtons, ClickAction and LoadFrom depend on this; skipping
      // an entry here would make them pick the wrong frame.
      for (int i = 0; i < g.Count(); ++i) ImagePack->FileList().Add(folder + g.Items(i).ThumbName);
    }
  }
  ImagePack->ClearCache();
  ImagePack->Changed();
  ImageBrowser->UpdateItems();
  // found is empty without an index, without a genre and when the genre's folder can't be located;
  // each of these shows the warning instead of the browser.
  pnlWarning->SetVisible(found.empty());
  FormPanel1->SetVisible(!found.empty());
  UpdateButtons();
}

void TfrmBackFrameEditor::UpdateButtons() {
  const int genre = BackgroundRunState().FrameGenre;
  const int selected = ImageBrowser->GetSelectedIndex();
  const bool has = selected >= 0 && selected < ImagePack->FileList().Count();
  // With nothing selected the first entry stands for the genre. Until FShown is set, the blur box
  // is enabled by that entry's BlurName alone; afterwards it also needs a selected frame and a
  // target.
  int entry = has ? selected : 0;
  bool blur = false;
  if (FFrames && genre < FFrames->Count() && entry < FFrames->Items(genre).Count())
    blur = !FFrames->Items(genre).Items(entry).BlurName.empty();
  btnBlendCancel->SetEnabled(has && FTarget);
  cbShade->SetEnabled(FShown ? has && blur && FTarget : blur);
}

void TfrmBackFrameEditor::cmbGenreChange() {
  if (FLoading || cmbGenre->ItemIndex() < 0) return;
  BackgroundRunState().FrameGenre = cmbGenre->ItemIndex();
  ListGenre();
}

// Background is kept by pointer and edited in place from here on, so it must not be null and must
// stay alive while the form is in use. The dialog passes its own FBack, so the caller's object is
// not touched.
void TfrmBackFrameEditor::LoadFrom(TLOBackImage* Background) {
  FTarget = Background;
  FLoading = true;
  // Without a frame picture the stored colour and ratio have no meaning yet, so they start from
  // black and 50 percent.
  if (IsPictureEmpty(&Background->BlendPicture())) {
    Background->BlendColor().SetColor(clBlack);
    Background->SetBackBlendRatio(50);
  }
  tbBlendRatio->SetPosition(Background->BackBlendRatio());
  seBlendRatio->SetValue(Background->BackBlendRatio());
  FLoading = false;
  ShowSwatch();
  const AnsiString id = Background->BlendPicture().ImageID();
  // The frame in use is found again by its image ID. If it belongs to another genre, the box is
  // switched under FLoading and the files are listed directly, since cmbGenreChange ignores the
  // switch. An ID that is not in the index leaves genre and selection as they are.
  int genre = -1;
  if (!id.empty() && FFrames && FFrames->FindGenre(id, genre)) {
    int& current = BackgroundRunState().FrameGenre;
    if (genre != current) {
      current = genre;
      FLoading = true;
      cmbGenre->SetItemIndex(genre);
      FLoading = false;
      ListGenre();
    }
    const TShadeInfo& g = FFrames->Items(genre);
    const int entry = g.IndexOfFile(id);
    if (entry >= 0) {
      const TShadeFile f = g.Items(entry);
      const AnsiString name = ExtractFileName(id);
      // One entry covers a plain and a blurred file, so the file name tells which of them is in
      // use and sets the box to match. A name equal to neither leaves the box alone.
      FLoading = true;
      if (AnsiSameText(name, f.BlurName)) cbShade->SetChecked(true);
      if (AnsiSameText(name, f.PlainName)) cbShade->SetChecked(false);
      FLoading = false;
      // Noted as well as selected, because the browser may not hold the selection until it is
      // shown; FirstShow then makes it again.
      FPending = entry;
      ImageBrowser->SetSelectedIndex(entry);
    }
  }
  UpdateButtons();
}

void TfrmBackFrameEditor::DoShow() {
  TForm::DoShow();
  FirstShow();
}

// Runs its steps once. ClickAction sets FShown too, so a selection still pending does not replace
// a choice already made.
void TfrmBackFrameEditor::FirstShow() {
  if (FShown) return;
  FShown = true;
  if (FPending >= 0 && FPending != ImageBrowser->GetSelectedIndex()) ImageBrowser->SetSelectedIndex(FPending);
  FPending = -1;
  UpdateButtons();
}

void TfrmBackFrameEditor::ClickAction() {
  if (FLoading || !FTarget) return;
  const int genre = BackgroundRunState().FrameGenre;
  const int selected = ImageBrowser->GetSelectedIndex();
  // Stays empty when no entry is selected, and storing the empty picture is what removes the
  // frame; btnBlendCancelClick relies on this by selecting -1 first.
  TPictureEx picture;
  if (FFrames && genre < FFrames->Count() && selected >= 0 && selected < ImagePack->FileList().Count() &&
      selected < FFrames->Items(genre).Count()) {
    const TShadeFile f = FFrames->Items(genre).Items(selected);
    // The blurred file is taken only when the box is ticked and the entry has one; otherwise the
    // plain file, and if that has no name either, the thumbnail's own file. The folder comes from
    // the listed thumbnail in each case.
    AnsiString name = cbShade->Checked() && !f.BlurName.empty() ? f.BlurName : f.PlainName;
    if (name.empty()) name = f.ThumbName;
    LoadPictureFile(this, &picture, ExtractFilePath(ImagePack->FileList()[selected]) + name);
  }
  FTarget->SetBlendPicture(&picture);
  FShown = true;
  UpdateButtons();
  Fire();
}

void TfrmBackFrameEditor::btnBlendCancelClick() {
  ImageBrowser->SetSelectedIndex(-1);
  ClickAction();
}

void TfrmBackFrameEditor::Fire() {
  if (OnChange) OnChange(this);
}

// A value equal to the stored one stops here, so that OnChange fires only for a real change.
void TfrmBackFrameEditor::SetRatio(int Value) {
  if (!FTarget || Value == FTarget->BackBlendRatio()) return;
  FTarget->SetBackBlendRatio(Value);
  Fire();
}

// Slider and number box mirror each other: moving the slider to 70 writes 70 into the box under
// FLoading, so RatioEditChange returns at once and SetRatio runs once. RatioEditChange does the
// reverse.
void TfrmBackFrameEditor::RatioTrackChange() {
  if (FLoading) return;
  FLoading = true;
  seBlendRatio->SetValue(tbBlendRatio->Position());
  FLoading = false;
  SetRatio(tbBlendRatio->Position());
}

void TfrmBackFrameEditor::RatioEditChange() {
  // A number outside 0 to 100, as can occur while typing, is left in the box and reaches neither
  // the slider nor the background.
  if (FLoading || IsSpinEditValueInvalid(seBlendRatio)) return;
  FLoading = true;
  tbBlendRatio->SetPosition(seBlendRatio->Value());
  FLoading = false;
  SetRatio(seBlendRatio->Value());
}

void TfrmBackFrameEditor::ShowSwatch() {
  std::unique_ptr<TUtilityBitmap> swatch(
      CreateColorSwatchBitmap(FTarget ? FTarget->BlendColor().Color() : clBlack, 17, 15));
  btnChangeColor->SetGlyph(swatch.get());
}

void TfrmBackFrameEditor::btnChangeColorClick() {
  if (!FTarget) {
    btnChangeColor->SetDown(false);
    return;
  }
  btnChangeColor->SetDown(true);
  // Below the button, moved back onto the screen where it would leave it.
  TPoint at = btnChangeColor->ClientToScreen(Point(0, btnChangeColor->Height()));
  TfrmColorGrid* popup = TColorPopupClaim::Popup();
  const TRect work = Screen->WorkAreaRect();
  // With a work area from 0 to 1920 and a popup 200 wide, an X of 1800 becomes 1720. The left and
  // top limits are applied last, so they win when the popup is larger than the area.
  at.X = std::max<int>(work.Left, std::min<int>(at.X, work.Right - popup->Width()));
  at.Y = std::max<int>(work.Top, std::min<int>(at.Y, work.Bottom - popup->Height()));
  // Both callbacks release the button, as the popup can close with or without a colour being
  // chosen.
  FPopup.Drop(
      at, FTarget->BlendColor().Color(), [this](TColor c) { ColorChosen(c); },
      [this] { btnChangeColor->SetDown(false); });
}

void TfrmBackFrameEditor::ColorChosen(TColor Color) {
  btnChangeColor->SetDown(false);
  // Choosing the present colour again is no change, so neither the swatch nor the preview is
  // redrawn.
  if (!FTarget || Color == FTarget->BlendColor().Color()) return;
  FTarget->BlendColor().SetColor(Color);
  ShowSwatch();
  Fire();
}

// ---- the dialog ----

TfrmBackImageEditor::TfrmBackImageEditor(TComponent* Owner)
    : TForm(Owner),
      FWork(std::make_unique<TImageData>()),
      FFace(std::make_unique<TFaceInfo>()),
      FBack(std::make_unique<TLOBackImage>()) {
  SetName("frmBackImageEditor");
  SetCaption("背景イメージの調整"_sj);
  SetHelpContext(kAdjustHelp);
  SetShowHint(true);
  SetPosition(poScreenCenter);
  SetClientSize(kWidth, kHeight);
  Constraints()->SetMinWidth(kWidth);
  Constraints()->SetMinHeight(kHeight);

  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, kPageW, 28);
  TabbedPanel1->SetHint("取り込むイラストの種類を切替えます"_sj);
  TStringList tabs;
  // Tabs and notebook pages must stand in the same order, because ShowTab and TabbedPanel1Change
  // use one index for both, and apImage, apClip, apEffect and apFrame serve as that index.
  for (const AnsiString& t : {"イメージ"_sj, "切り抜き"_sj, "画質調整"_sj, "フレーム"_sj}) tabs.Add(t);
  TabbedPanel1->SetTabs(tabs);
  TabbedPanel1->SetUnSelectedColor(TColor(0xE6E6E6));
  TabbedPanel1->OnChange = [this](TObject*) { TabbedPanel1Change(); };
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, kPageW, kPageH);
  Notebook1->SetAnchors({akLeft, akTop, akRight, akBottom});
  TStringList pages;
  for (const char* p : {"Image", "Clip", "Effect", "Frame"}) pages.Add(p);
  Notebook1->SetPages(&pages);
  Notebook1->SetColor(clWindow);
  auto host = [&](int page, const char* name, TForm* form) {
    auto* p = Place<TFormPanel>(Notebook1->Page(page), this, name, 8, 8, kPageW - 16, kPageH - 16);
    p->SetAnchors({akLeft, akTop, akRight, akBottom});
    p->SetForm(form);
  };
  // The child forms are owned by the dialog, but they only point at FWork, which the dialog keeps;
  // the destructor detaches them again.
  EffectEditor = new TfrmBackEffectEditor(this);
  EffectEditor->SetImageData(FWork.get());
  TilingEditor = new TfrmBackTilingEditor(this);
  TilingEditor->SetImageData(FWork.get());
  ClipEditor = new TfrmBackClipEditor(this);
  ClipEditor->SetImageData(FWork.get());
  FrameEditor = new TfrmBackFrameEditor(this);
  host(apImage, "pnlImage", TilingEditor);
  host(apClip, "pnlClip", ClipEditor);
  host(apEffect, "pnlEffect", EffectEditor);
  host(apFrame, "pnlFrame", FrameEditor);

  lblNothing = Place<TLabel>(this, this, "lblNothing", 8, 36, kPageW, kPageH,
                             "この背景の枠線には調整できる項目がありません"_sj);
  lblNothing->SetAlignment(taCenter);
  lblNothing->SetLayout(tlCenter);
  lblNothing->SetVisible(false);

  const int x = 8 + kPageW + 8, side = kWidth - x - 8;
  lblPreview = PlaceLabel(this, "lblPreview", x, 12, "プレビュー"_sj);
  pnlPreview = Place<TFormPanel>(this, this, "pnlPreview", x, 36, side, 300);
  pnlPreview->SetAnchors({akRight, akTop});
  Preview = new TfrmPreviewBackImage(this);
  pnlPreview->SetForm(Preview);
  const int bw = (side - 8) / 2;
  btnOK = Place<TBitBtn>(this, this, "btnOK", x, kHeight - 76, bw, 28);
  btnOK->SetKind(bkOK);
  // Set after SetKind, which brings a result of its own. The button must not close the dialog by
  // itself, since btnOKClick first stores the tab and then sets mrOk.
  btnOK->SetModalResult(mrNone);
  btnOK->SetOnClick([this](TObject*) { btnOKClick(); });
  btnCancel = Place<TButton>(this, this, "btnCancel", x + bw + 8, kHeight - 76, bw, 28, "キャンセル"_sj);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  btnSelect = Place<TButton>(this, this, "btnSelect", x, kHeight - 40, bw, 28, "<< 再選択"_sj);
  // RunBackgroundAdjustment returns this result as it is, without copying the work, so its caller
  // can tell it from mrOk and mrCancel.
  btnSelect->SetModalResult(TModalResult(6));
  btnHelp = Place<TSpeedButton>(this, this, "btnHelp", x + bw + 8, kHeight - 40, bw, 28, "ヘルプ"_sj);
  btnHelp->SetOnClick([this](TObject*) { AppHelpCommand(vn::shell::HELP_CONTEXT, HelpContext()); });
  for (TControl* c : std::initializer_list<TControl*>{btnOK, btnCancel, btnSelect, btnHelp})
    c->SetAnchors({akRight, akBottom});

  FListener = std::make_unique<TListener>([this](TObject*, const GUID& Kind) {
    if (Kind == NK_Changed) WorkChanged();
  });
  FListener->Attach(FWork->Broadcaster());
  ShowTab(apImage);
  InitializeForm(this);
}

// The child forms go only after the dialog's own members. Their callbacks and their pointers to
// FWork are therefore cut here, while FWork still exists.
TfrmBackImageEditor::~TfrmBackImageEditor() {
  FListener.reset();
  TilingEditor->OnChange = nullptr;
  FrameEditor->OnChange = nullptr;
  EffectEditor->SetImageData(nullptr);
  TilingEditor->SetImageData(nullptr);
  ClipEditor->SetImageData(nullptr);
}

// Selects the fill or the frame colour of FBack anew at each call. Changing EditFill after
// LoadFrom would send the edited image and tiling to the other one.
TColorSpec& TfrmBackImageEditor::Target() const { return EditFill ? FBack->FillColor() : FBack->FrameColor(); }

void TfrmBackImageEditor::ShowTab(int Tab) {
  TabbedPanel1->SetTabIndex(Tab);
  Notebook1->SetPageIndex(Tab);
}

void TfrmBackImageEditor::TabbedPanel1Change() { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); }

void TfrmBackImageEditor::LoadFrom(TLOBackImage* Background) {
  FBack->Assign(Background);
  FBack->SetFaceInfo(Background->GetFaceInfo());
  Preview->SetObject(FBack.get());
  // A separate copy with its margin set to 0 serves the crop editor; the face of FBack keeps its
  // margin. It is handed over before FWork is filled, because a change of image size makes
  // ClipEditor run Reset, which reads it.
  FFace->Assign(FBack->GetFaceInfo());
  FFace->SetFaceMargin(0);
  ClipEditor->SetFace(FFace.get());
  TColorSpec& target = Target();
  TilingEditor->SetTile(target.Tile());
  TilingEditor->SetTileShift(target.TileShift());
  // Attached after the two boxes have been set, so that loading is not taken for an edit. Both
  // values are written each time, as the callback does not say which box was clicked.
  TilingEditor->OnChange = [this](TObject*) {
    Target().SetTile(TilingEditor->GetTile());
    Target().SetTileShift(TilingEditor->GetTileShift());
    Preview->UpdateFrom(FBack.get());
  };
  // Has to come before FWork is assigned, because WorkChanged reads EditsFill to decide on the
  // frame tab, and may open that tab as the remembered one.
  FrameEditor->SetEditsFill(EditFill);
  if (EditFill) {
    FrameEditor->LoadFrom(FBack.get());
    FrameEditor->OnChange = [this](TObject*) { Preview->UpdateFrom(FBack.get()); };
  }
  FWork->Assign(&target.ImageData());
  // Called directly as well, so that tabs and preview are right even if the assignment announced
  // no change.
  WorkChanged();
  // Without a bitmap there is nothing to tile, crop or filter, so those tabs go and the frame page
  // is opened, which is also stored as the remembered tab.
  if (target.GetKind() != cskBitmap) {
    for (int t : {apImage, apClip, apEffect}) TabbedPanel1->SetTabVisible(t, false);
    TabbedPanel1->SetTabVisible(apFrame, EditFill);
    BackgroundRunState().AdjustmentTab = apFrame;
    ShowTab(apFrame);
    // The frame band of a solid or gradation background has nothing to adjust.
    FNothing = !EditFill;
    // Cancel, reselect and help are not in this list, so the dialog can still be left when there
    // is nothing to adjust.
    for (TControl* c : std::initializer_list<TControl*>{TabbedPanel1, Notebook1, btnOK, lblPreview, pnlPreview})
      c->SetVisible(!FNothing);
    lblNothing->SetVisible(FNothing);
  }
}

// Brings tabs, FBack and preview in line with FWork after each change, for an edit on one page can
// decide whether another still applies.
void TfrmBackImageEditor::WorkChanged() {
  TabbedPanel1->SetTabVisible(apClip, ClipEditor->IsClipApplicable());
  TabbedPanel1->SetTabVisible(apEffect, EffectEditor->HasEffects());
  TabbedPanel1->SetTabVisible(apFrame, FrameEditor->EditsFill());
  const int remembered = BackgroundRunState().AdjustmentTab;
  // The remembered tab is opened on the first change only; later ones must not pull the user away
  // from the current page. A tab out of range or hidden for this image is passed over.
  if (FFirstChange) {
    FFirstChange = false;
    if (remembered >= 0 && remembered <= apFrame && TabbedPanel1->GetTabVisible(remembered)) ShowTab(remembered);
  }
  // The current page may just have lost its tab, for instance when the crop stopped being
  // applicable; the image page then takes its place.
  if (!TabbedPanel1->GetTabVisible(Notebook1->PageIndex())) ShowTab(apImage);
  Target().SetImageData(FWork.get());
  Preview->UpdateFrom(FBack.get());
}

// The image is stored once more so that FBack matches FWork. The result stays owned by the dialog
// and must be copied before the dialog goes.
TLOBackImage* TfrmBackImageEditor::GetResult() {
  Target().SetImageData(FWork.get());
  return FBack.get();
}

TModalResult TfrmBackImageEditor::ShowModal() {
  // A bitmap background without a picture leaves nothing to adjust, so the dialog is not shown and
  // the caller gets a cancel. Other kinds have an empty FWork as a matter of course and do open.
  if (Target().GetKind() == cskBitmap && FWork->IsEmpty()) {
    SetModalResult(mrCancel);
    return mrCancel;
  }
  return TForm::ShowModal();
}

void TfrmBackImageEditor::btnOKClick() {
  // The tab is stored only on OK; cancel and reselect leave the stored one alone.
  BackgroundRunState().AdjustmentTab = Notebook1->PageIndex();
  SetModalResult(mrOk);
}

TModalResult RunBackgroundAdjustment(TLOBackImage* Copy, bool EditFill) {
  TfrmBackImageEditor dialog(Application->MainForm());
  dialog.EditFill = EditFill;
  dialog.LoadFrom(Copy);
  const TModalResult result = dialog.ShowModal();
  if (result == mrOk) {
    TLOBackImage* adjusted = dialog.GetResult();
    Copy->Assign(adjusted);
  }
  return result;
}
