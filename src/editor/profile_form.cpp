/*
 * Builds the window in which profiles are listed, edited and chosen, and runs it for a caller.
 * User actions go to a TProfileRegistration, which keeps the current record and calls back to
 * repaint the grid or refill the pages. Grid row 0 is the header, so record i stands at row i + 1
 * wherever the two are exchanged. While ShowPage fills the controls, FLoading keeps their handlers
 * from treating the new values as user input. ShowProfileRegistration locates a record, shows the
 * form and turns its modal result into a TProfileChoice.
 */
#include "editor/profile_form.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/tabbed_panel.h"
#include "editor/profile_dialogs.h"
#include "editor/progress_popup.h"
#include "graphics/picture_files.h"
#include "graphics/skin_resources.h"
#include "platform/gdi/canvas.h"
#include "platform/rtl/format.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/std_controls.h"

VN_PUBLISHED(TfrmProduct) {}

namespace {

// A TColor keeps blue in the high byte and red in the low one, so the hex digits read in the
// reverse of the usual RGB order.
constexpr TColor kSelectedCell = TColor(0xAADCFF);  // red 255, green 220, blue 170
constexpr TColor kCell = TColor(0xE6E6E6);
constexpr TColor kCream = TColor(0xD0F5FC);  // red 252, green 245, blue 208
constexpr int kRowHeight = 20, kNumberWidth = 30, kColumnWidth = 200;

// The hook is a local static, so it is built on first use and can be set at any point of the
// start-up.
TFaceSelectionHook& FaceHook() {
  static TFaceSelectionHook hook;
  return hook;
}

// Descriptions and patterns alternate, separated by bars. The entry for all images stands first,
// so the dialog opens with it.
const AnsiString& FaceFilter() {
  static const AnsiString filter =
      "すべてのイメージファイル(*.jpeg;*.jpg;*.bmp;*.png;*.emf;*.wmf;*.ico;*.pcd)|"_sj +
      "*.jpeg;*.jpg;*.bmp;*.png;*.emf;*.wmf;*.ico;*.pcd|JPEG Image File (*.jpeg)|*.jpeg|" +
      "JPEG Image File (*.jpg)|*.jpg|" + "ビットマップ(*.bmp)|*.bmp|"_sj +
      "エンハンスト メタファイル(*.emf)|*.emf|"_sj + "メタファイル(*.wmf)|*.wmf|"_sj +
      "Portable Network Graphics(*.png)|*.png|" + "アイコン (*.ico)|*.ico|"_sj +
      "PhotoCDファイル(*.pcd)|*.pcd|"_sj + "すべてのファイル(*.*)|*.*"_sj;
  return filter;
}

struct TFieldBox {
  int Field;
  AnsiString Label;
  bool Hidden;
};

// The boxes of each page, in the order they stand.
const std::vector<std::vector<TFieldBox>>& PageFields() {
  // The outer order must match the tabs and page names in BuildPages. The numbers 1 to 55 each
  // appear once and serve as indexes into FEdits and the page values, but they do not run in
  // order: 21 and 22 stand on the second page, after 13.
  static const std::vector<std::vector<TFieldBox>> pages = {
      {{1, "氏名"_sj, false}, {2, "ふりがな"_sj, false}, {3, "ローマ字"_sj, false}, {4, "ニックネーム"_sj, false}},
      {{5, "郵便番号"_sj, false},
       {6, "住所１"_sj, false},
       {7, "住所２"_sj, false},
       {8, "TEL", false},
       {9, "FAX", false},
       {10, "携帯電話"_sj, false},
       {11, "ポケットベル"_sj, true},
       {12, "E-Mail(パソコン)"_sj, false},
       {13, "URL(パソコン)"_sj, false},
       {21, "E-Mail(携帯)"_sj, false},
       {22, "URL(携帯)"_sj, false}},
      {{14, "ZIP", false},
       {15, "ADDRESS1", false},
       {16, "ADDRESS2", false},
       {17, "TEL", false},
       {18, "FAX", false},
       {19, "MOBILE", false},
       {20, "PAGER No.", true}},
      {{23, "会社名"_sj, false},
       {24, "部署名１"_sj, false},
       {25, "部署名２"_sj, false},
       {26, "役職"_sj, false},
       {27, "郵便番号"_sj, false},
       {28, "住所１"_sj, false},
       {29, "住所２"_sj, false},
       {30, "TEL1", false},
       {31, "TEL2", false},
       {32, "FAX", false},
       {33, "携帯電話"_sj, false},
       {34, "ポケットベル"_sj, true},
       {35, "E-Mail(パソコン)"_sj, false},
       {36, "URL(パソコン)"_sj, false},
       {49, "E-Mail(携帯)"_sj, false},
       {50, "URL(携帯)"_sj, false}},
      {{37, "COMPANY NAME", false},
       {38, "DEPARTMENT", false},
       {39, "SECTION", false},
       {40, "POSITION", false},
       {41, "ZIP", false},
       {42, "ADDRESS1", false},
       {43, "ADDRESS2", false},
       {44, "TEL1", false},
       {45, "TEL2", false},
       {46, "FAX", false},
       {47, "MOBILE", false},
       {48, "PAGER No.", true}},
      {{51, "自由項目1"_sj, false},
       {52, "自由項目2"_sj, false},
       {53, "自由項目3"_sj, false},
       {54, "自由項目4"_sj, false},
       {55, "自由項目5"_sj, false}},
  };
  return pages;
}

// The owner frees the control and is where FindComponent looks up its name; the parent only
// decides where it is shown.
template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const AnsiString& Name, int L, int T_, int W, int H) {
  auto* c = new T(Owner);
  if (!Name.empty()) c->SetName(Name);
  c->SetParent(Parent);
  c->SetBounds(L, T_, W, H);
  return c;
}

}  // namespace

// An empty function brings the file dialog back.
void SetFaceSelectionHook(TFaceSelectionHook Hook) { FaceHook() = std::move(Hook); }

// A hook replaces the whole dialog and is the only user of MarkMode. False covers a cancelled
// dialog as well as a failed load, and callers then leave the record's picture alone.
bool SelectFacePicture(TComponent* Owner, const AnsiString& Caption, bool MarkMode, TPicture& Picture) {
  if (FaceHook()) return FaceHook()(Owner, Caption, MarkMode, Picture);
  TOpenDialog dialog(Owner);
  dialog.SetTitle(Caption);
  dialog.SetFilter(FaceFilter());
  dialog.SetOptions({ofHideReadOnly, ofPathMustExist, ofFileMustExist});
  if (!dialog.Execute()) return false;
  // A load that throws is reported here and becomes false, so the exception does not reach the
  // button handler.
  try {
    return LoadPictureFile(Owner, &Picture, dialog.FileName());
  } catch (const Exception& e) {
    AppMessageBoxText(e.Message(), {bkOK}, 0, 0);
    return false;
  }
}

TfrmProduct::TfrmProduct(TComponent* Owner, TProfileDB2& DB)
    : TForm(Owner), FRegistration(std::make_unique<TProfileRegistration>(DB)) {
  SetName("frmProduct");
  SetCaption("プロフィール情報の登録"_sj);
  SetHelpContext(hcProfileRegistration);
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetClientSize(760, 600);
  Font()->SetName("MS UI Gothic");
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetHeight(-12);
  // The slots must exist before BuildPages fills them by field number. Slot 0 stays null, since no
  // box has that number.
  FEdits.assign(kProfileFieldCount, nullptr);
  BuildGrid();
  BuildPages();
  BuildButtons();
  // The callbacks are connected after the Build calls because they use the grid and the page
  // controls.
  FRegistration->OnChanged = [this] { gridProduct->Invalidate(); };
  FRegistration->OnPageChanged = [this] { ShowPage(); };
  InitializeForm(this);
  for (TEdit* e : FEdits)
    if (e) e->SetColor(clWindow);
}

TfrmProduct::~TfrmProduct() = default;

void TfrmProduct::BuildGrid() {
  gridProduct = Make<TDrawGrid>(this, this, "gridProduct", 8, 8, 744, 232);
  gridProduct->SetDefaultRowHeight(kRowHeight);
  // The cells draw their own lines.
  gridProduct->SetGridLineWidth(0);
  gridProduct->SetColCount(FRegistration->ColumnNames().Count() + 1);
  gridProduct->SetDefaultColWidth(kColumnWidth);
  // These two narrow columns are the ones whose text DrawCell centres.
  gridProduct->SetColWidths(0, kNumberWidth);
  gridProduct->SetColWidths(1, kNumberWidth);
  gridProduct->SetOptions({goRowSelect, goRowMoving, goColSizing});
  gridProduct->SetOnDrawCell([this](TObject*, int c, int r, const TRect& rect, TGridDrawState state) {
    DrawCell(c, r, rect, state.count(gdSelected) != 0, state.count(gdFixed) != 0);
  });
  // Selecting the current record again does nothing, so typing in its boxes is not disturbed by a
  // reload. SelectRow therefore calls RowChanged itself when the grid already stands on the wanted
  // row.
  gridProduct->SetOnSelectCell([this](TObject*, int, int r, bool&) {
    if (r - 1 != FRegistration->Index()) FRegistration->RowChanged(r - 1);
  });
  gridProduct->SetOnRowMoving([this](TObject*, int from, int to, bool& accept) { RowMoving(from, to, accept); });
}

void TfrmProduct::DrawCell(int Col, int Row, const TRect& Rect, bool Selected, bool Fixed) {
  TCanvas* c = gridProduct->Canvas();
  // A fixed cell stays silver even when it is selected.
  c->Brush().SetColor(Fixed ? clSilver : Selected ? kSelectedCell : kCell);
  c->FillRect(Rect);
  // The cell lines are the window's own: grey inside, black at the far edges.
  c->Pen().SetWidth(1);
  c->Pen().SetColor(clGray);
  // Each cell draws only its left and top line, so a line between two neighbours is drawn once.
  // The first column and the first row skip theirs.
  if (Col > 0) {
    c->MoveTo(Rect.Left, Rect.Top);
    c->LineTo(Rect.Left, Rect.Bottom);
  }
  if (Row > 0) {
    c->MoveTo(Rect.Left, Rect.Top);
    c->LineTo(Rect.Right, Rect.Top);
  }
  c->Pen().SetColor(clBlack);
  // The right and bottom of a rectangle lie just outside it, so the closing lines are drawn one
  // pixel further in.
  if (Col == gridProduct->ColCount() - 1) {
    c->MoveTo(Rect.Right - 1, Rect.Top);
    c->LineTo(Rect.Right - 1, Rect.Bottom);
  }
  if (Row == gridProduct->RowCount() - 1) {
    c->MoveTo(Rect.Left, Rect.Bottom - 1);
    c->LineTo(Rect.Right, Rect.Bottom - 1);
  }
  AnsiString text = FRegistration->CellText(Col, Row);
  // Only the first line of a value is shown: "A", a line break and "B" gives "A".
  if (const auto cut = text.find_first_of("\r\n"); cut != AnsiString::npos) text.resize(cut);
  c->Font().SetColor(clBlack);
  // A clear brush lets the text leave the cell colour in place. It is set back to solid below,
  // because the next cell is filled with the same brush.
  c->Brush().SetStyle(bsClear);
  const int h = c->TextHeight("A");
  // In a row 20 pixels high, text 12 pixels high starts 4 pixels down.
  const int y = Rect.Top + (Rect.Height() - h) / 2;
  const int x = Col <= 1 || Row == 0 ? Rect.Left + (Rect.Width() - c->TextWidth(text)) / 2 : Rect.Left + 4;
  // The clipping rectangle is one pixel smaller on each side, so long text does not run over the
  // cell lines.
  c->TextRect(TRect{Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1}, x, y, text);
  c->Brush().SetStyle(bsSolid);
}

void TfrmProduct::BuildPages() {
  tabPages = Make<TTabbedPanel>(this, this, "tabPages", 8, 248, 744, 24);
  TStringList tabs;
  for (const AnsiString& t :
       {"基本情報"_sj, "個人情報"_sj, "個人(英語)"_sj, "会社情報"_sj, "会社(英語)"_sj, "自由項目"_sj})
    tabs.Add(t);
  tabPages->SetTabs(tabs);
  tabPages->SetTabIndex(0);
  nbPages = Make<TNotebook>(this, this, "nbPages", 8, 272, 744, 248);
  // The names, the tabs and the page members below are parallel lists; a new page needs an entry
  // in each and in PageFields, and the loops count to six.
  const char* names[] = {"pnlCommon", "pnlPersonalJ", "pnlPersonalE", "pnlCompanyJ", "pnlCompanyE", "pnlFreeItem"};
  for (int i = 0; i < 6; ++i) nbPages->Pages()->Add(tabs[i]);
  TPage** pages[] = {&pnlCommon, &pnlPersonalJ, &pnlPersonalE, &pnlCompanyJ, &pnlCompanyE, &pnlFreeItem};
  for (int i = 0; i < 6; ++i) {
    *pages[i] = nbPages->Page(i);
    (*pages[i])->SetName(names[i]);
  }
  nbPages->SetPageIndex(0);
  tabPages->OnChange = [this](TObject*) { nbPages->SetPageIndex(tabPages->TabIndex()); };
  for (int p = 0; p < 6; ++p) {
    int shown = 0;
    for (const TFieldBox& box : PageFields()[static_cast<std::size_t>(p)]) {
      // Eight boxes fill a column, then the next one starts 364 pixels to the right. On the second
      // page the hidden field 11 does not advance the count, so it shares slot 6 at y 186 with
      // field 12; field 21 gets slot 8, which is x 376, y 12.
      const int col = shown / 8, row = shown % 8;
      const int x = 12 + col * 364, y = 12 + row * 29;
      auto* edit = Make<TEdit>(this, *pages[p], "edField" + std::to_string(box.Field), x + 112, y, 236, 22);
      edit->SetTag(box.Field);
      auto* label = Make<TLabel>(this, *pages[p], "lblField" + std::to_string(box.Field), x, y + 4, 108, 16);
      label->SetCaption(box.Label);
      label->SetFocusControl(edit);
      label->SetTransparent(true);
      // Hidden boxes are still created and filled by ShowPage; they just take no room.
      edit->SetVisible(!box.Hidden);
      label->SetVisible(!box.Hidden);
      if (!box.Hidden) ++shown;
      const int field = box.Field;
      // Each change goes straight to the registration, except while ShowPage is setting the text.
      edit->SetOnChange([this, edit, field](TObject*) {
        if (!FLoading) FRegistration->Edit(field, edit->Text());
      });
      FEdits[static_cast<std::size_t>(field)] = edit;
    }
  }
  // The face and the mark beside the names.
  auto picture = [this](int X, const AnsiString& Title, TImage*& Image, TButton*& Select, TButton*& Remove,
                        bool Mark) {
    auto* title = Make<TLabel>(this, pnlCommon, Mark ? "lblMark" : "lblFace", X, 12, 150, 16);
    title->SetCaption(Title);
    title->SetTransparent(true);
    auto* frame = Make<TPanel>(this, pnlCommon, Mark ? "pnlMark" : "pnlFace", X, 32, 150, 150);
    frame->SetBevelOuter(bvLowered);
    frame->SetColor(clWhite);
    auto* none = Make<TLabel>(this, frame, Mark ? "lblNoMark" : "lblNoFace", 0, 66, 146, 16);
    // A label that sizes itself shrinks to its text. With that off, the bounds are set again,
    // because centring needs the full width of 146.
    none->SetAutoSize(false);
    none->SetBounds(0, 66, 146, 16);
    none->SetCaption("イメージなし"_sj);
    none->SetAlignment(taCenter);
    none->SetTransparent(true);
    Image = Make<TImage>(this, frame, Mark ? "imgMark" : "imgFace", 2, 2, 146, 146);
    Image->SetCenter(true);
    Image->SetStretch(true);
    Image->SetProportional(true);
    // Stays hidden until ShowPage finds a picture to show.
    Image->SetVisible(false);
    Select = Make<TButton>(this, pnlCommon, Mark ? "btnMarkSelect" : "btnFaceSelect", X, 190, 72, 26);
    Select->SetCaption("選択..."_sj);
    // Mark is captured by value, since this lambda's parameters are gone when the click comes.
    Select->SetOnClick([this, Mark](TObject*) { PictureSelectClick(Mark); });
    Remove = Make<TButton>(this, pnlCommon, Mark ? "btnMarkDelete" : "btnFaceDelete", X + 78, 190, 72, 26);
    Remove->SetCaption("削除"_sj);
    Remove->SetOnClick([this, Mark](TObject*) { PictureDeleteClick(Mark); });
  };
  // The four name boxes fill only the left column, which ends at 360, so both pictures fit beside
  // them.
  picture(400, "顔イメージ"_sj, imgFace, btnFaceSelect, btnFaceDelete, false);
  picture(572, "マーク"_sj, imgMark, btnMarkSelect, btnMarkDelete, true);
}

void TfrmProduct::BuildButtons() {
  pnlButtons = Make<TPanel>(this, this, "pnlButtons", 0, 528, 760, 72);
  pnlButtons->SetBevelOuter(bvNone);
  pnlButtons->SetColor(kCream);
  FButtonPack = new TMatrixImagePack(this);
  FButtonPack->SetName("mipProfileButtons");
  FButtonPack->SetCountCol(10);
  FButtonPack->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  FButtonPack->ImageLoader().SetResType("RT_BITMAP");
  FButtonPack->ImageLoader().SetResName(vn::graphics::skin::names::ProfileButtons);
  try {
    // Loaded is called by hand because the pack is created in code, not read from a form resource.
    // The loader settings above must be complete by then.
    FButtonPack->Loaded();
  } catch (const Exception&) {
    // Buttons without pictures still work.
  }
  struct TRow {
    TBitBtn** Button;
    const char* Name;
    AnsiString Caption;
    int Left, Top;
    std::function<void()> Click;
  };
  // The order of the rows sets each button's tag and with it the picture taken from the pack, so a
  // row inserted in the middle shifts the pictures of those after it.
  const TRow rows[] = {
      {&btnSort, "btnSort", "ソート"_sj, 8, 6, [this] { SortClick(); }},
      {&btnUp, "btnUp", "上へ"_sj, 90, 6, [this] { UpClick(); }},
      {&btnDown, "btnDown", "下へ"_sj, 172, 6, [this] { DownClick(); }},
      {&btnCopy, "btnCopy", "複写"_sj, 254, 6, [this] { CopyClick(); }},
      {&btnAdd, "btnAdd", "追加"_sj, 336, 6, [this] { AddClick(); }},
      {&btnDelete, "btnDelete", "削除"_sj, 418, 6, [this] { DeleteClick(); }},
      {&btnSelectAll, "btnSelectAll", "全選択"_sj, 500, 6, [this] { SelectAllClick(true); }},
      {&btnClearAll, "btnClearAll", "全解除"_sj, 582, 6, [this] { SelectAllClick(false); }},
      {&btnSearch, "btnSearch", "検索"_sj, 8, 38, [this] { SearchClick(); }},
      {&btnReplace, "btnReplace", "置換"_sj, 90, 38, [this] { ReplaceClick(); }},
  };
  int tag = 0;
  for (const TRow& r : rows) {
    auto* b = Make<TBitBtn>(this, pnlButtons, r.Name, r.Left, r.Top, 78, 28);
    b->SetCaption(r.Caption);
    b->SetTag(tag);
    // If the pictures could not be loaded, the button keeps its caption alone.
    if (!FButtonPack->IsInvalidIndex(tag)) {
      TPicture cell;
      FButtonPack->GetImage(&cell, tag);
      if (cell.Graphic()) b->SetGlyph(&cell.Bitmap());
    }
    ++tag;
    // The function is copied because the table is a local that no longer exists when a button is
    // clicked.
    auto click = r.Click;
    b->SetOnClick([click](TObject*) { click(); });
    *r.Button = b;
  }
  cbSelect = Make<TCheckBox>(this, pnlButtons, "cbSelect", 190, 42, 120, 20);
  cbSelect->SetCaption("差込み選択"_sj);
  cbSelect->SetHint("差込み印刷用プロフィールとして選択します"_sj);
  cbSelect->SetShowHint(true);
  cbSelect->SetColor(kCream);
  // Setting Checked from code also fires OnClick, so without this test showing a record would
  // write its own merge mark back.
  cbSelect->SetOnClick([this](TObject*) {
    if (!FLoading) FRegistration->SetMerge(cbSelect->Checked());
  });
  btnSelect = Make<TButton>(this, pnlButtons, "btnSelect", 560, 38, 92, 28);
  btnSelect->SetCaption("選択する"_sj);
  btnSelect->SetModalResult(mrYes);
  // Enter and Esc both choose the shown profile.
  btnSelect->SetDefault(true);
  btnSelect->SetCancel(true);
  btnClose = Make<TButton>(this, pnlButtons, "btnClose", 660, 38, 92, 28);
  btnClose->SetCaption("閉じる"_sj);
  // ShowProfileRegistration counts only mrYes as a choice; any other result makes it check whether
  // the document's profile still exists.
  btnClose->SetModalResult(mrNo);
}

void TfrmProduct::SnapGrid() { gridProduct->SetHeight(gridProduct->WholeRowsHeight(232) + 2); }

void TfrmProduct::ShowPage() {
  const auto& page = FRegistration->Page();
  // Must be set before the first SetText, or loading a record would report each field as an edit.
  FLoading = true;
  for (int f = 1; f < kProfileFieldCount; ++f)
    if (TEdit* e = FEdits[static_cast<std::size_t>(f)]) {
      e->SetText(page.Values[f]);
      // Text filled in by the program should not count as typed by the user.
      e->SetModified(false);
    }
  cbSelect->SetChecked(page.Merge);
  imgFace->Picture()->Assign(&page.Face);
  // A picture can hold a graphic and still be empty, so the width is tested too. The image and its
  // placeholder label are shown in turn, never together.
  const bool face = page.Face.Graphic() && page.Face.Width() > 0;
  imgFace->SetVisible(face);
  // The placeholder is not kept in a member; it is found by the name BuildPages gave it, so the
  // two names must stay equal.
  if (auto* none = dynamic_cast<TControl*>(FindComponent("lblNoFace"))) none->SetVisible(!face);
  imgMark->Picture()->Assign(&page.Mark);
  const bool mark = page.Mark.Graphic() && page.Mark.Width() > 0;
  imgMark->SetVisible(mark);
  if (auto* none = dynamic_cast<TControl*>(FindComponent("lblNoMark"))) none->SetVisible(!mark);
  FLoading = false;
  gridProduct->Invalidate();
}

// Null for a number outside the range and for 0, which has no box.
TEdit* TfrmProduct::FieldEdit(int FieldNo) const {
  return FieldNo >= 0 && FieldNo < kProfileFieldCount ? FEdits[static_cast<std::size_t>(FieldNo)] : nullptr;
}

void TfrmProduct::SelectRow(int Index) {
  SnapGrid();
  // The row count follows the database first, so that a record just added has a row to select.
  gridProduct->SetRowCount(FRegistration->DB().GetCount() + 1);
  // Index 4 of ten records gives row 5; -1 or anything past the end gives row 1, the first record.
  const int row = Index >= 0 && Index < FRegistration->DB().GetCount() ? Index + 1 : 1;
  // Setting the row the grid already has would not select anything anew, yet another record may
  // stand there now, for instance after a deletion. RowChanged is then called directly.
  if (gridProduct->Row() == row)
    FRegistration->RowChanged(row - 1);
  else
    gridProduct->SetRow(row);
  gridProduct->SetTopRow(row);
  gridProduct->Invalidate();
}

void TfrmProduct::LocateGUID(const GUID& Guid) {
  const int at = FRegistration->LocateGUID(Guid);
  gridProduct->SetRowCount(FRegistration->DB().GetCount() + 1);
  // When the search gives an index outside the records, SelectRow goes to the first one.
  SelectRow(at);
}

void TfrmProduct::LocateProfile(const TProfileInfo2& Info) { LocateGUID(Info.Guid()); }

bool TfrmProduct::TakeCurrent(TProfileInfo2& Info) { return FRegistration->TakeCurrent(Info); }

void TfrmProduct::DoShow() {
  FRegistration->SetShown(true);
  // ShowProfileRegistration has already located a record by now; this covers a form shown without
  // that step.
  if (FRegistration->Index() < 0) LocateGUID(GUID{});
  TForm::DoShow();
}

void TfrmProduct::DoClose(TCloseAction& Action) {
  // Runs on every close, with or without a choice, so there is no way to leave the window and drop
  // the edits.
  FRegistration->WriteBack();
  TForm::DoClose(Action);
}

void TfrmProduct::AddClick() {
  if (!AppConfirm("新しいプロフィール情報を最後尾に追加します。"_sj)) return;
  FRegistration->Append();
  SelectRow(FRegistration->Index());
}

void TfrmProduct::CopyClick() {
  if (!AppConfirm("選択中のプロフィール情報を最後尾に追加複写します。"_sj)) return;
  FRegistration->Copy();
  SelectRow(FRegistration->Index());
}

void TfrmProduct::DeleteClick() {
  if (!AppConfirm("このプロフィール情報を削除してよろしいですか？"_sj)) return;
  // SelectRow afterwards shortens the grid and loads whichever record the registration made
  // current.
  FRegistration->Delete();
  SelectRow(FRegistration->Index());
}

void TfrmProduct::UpClick() {
  if (FRegistration->MoveUp()) SelectRow(FRegistration->Index());
}

void TfrmProduct::DownClick() {
  if (FRegistration->MoveDown()) SelectRow(FRegistration->Index());
}

void TfrmProduct::RowMoving(int From, int To, bool& Accept) {
  // The grid must not move the row itself: the record is moved in the database, and the grid then
  // redraws from there.
  Accept = false;
  // Pending edits are written first, so the question below shows the current name and the move
  // takes the edited record along.
  FRegistration->WriteBack();
  TProfileInfo2 dragged;
  AnsiString name;
  // The name is only wanted for the question. If the record cannot be read, or has no name, the
  // question uses its number instead.
  try {
    FRegistration->DB().ReadText(From - 1, dragged);
    name = dragged.GetValue(1);
  } catch (const Exception&) {
  }
  const AnsiString who = !name.empty() ? "「"_sj + name + "」"_sj : Format("%d番目のプロフィール情報"_sj, From);
  if (AppMessageBoxText(Format("%sを%d番目に移動します。"_sj, who, To), {bkOK, bkCancel}, 0, 1) != mrOk) return;
  // Dragging row 3 to row 5 moves record 2 to 4, and selecting index 4 leads back to row 5.
  FRegistration->MoveRecord(From - 1, To - 1);
  SelectRow(To - 1);
}

void TfrmProduct::SelectAllClick(bool Selected) {
  const int count = FRegistration->DB().GetCount();
  // Stays null for ten records or fewer, which the step callback tests for.
  std::unique_ptr<TProgressPopup> popup;
  if (count > 10)
    popup = std::make_unique<TProgressPopup>(this, Caption(),
                                             Selected ? "全データ選択中"_sj : "全データ選択解除中"_sj,
                                             "しばらくお待ちください。"_sj, false);
  FRegistration->MarkAll(Selected, [&](int Done, int Count) {
    if (popup) popup->Step(Done, Count - 1);
  });
  // The popup goes away before the grid is repainted.
  popup.reset();
  gridProduct->Invalidate();
}

void TfrmProduct::SortClick() {
  TfrmSortProfile dialog(this);
  if (dialog.ShowModal() != mrOk) return;
  // The dialog is still alive here, so its controls can answer for the key and the direction.
  FRegistration->Sort(dialog.FieldNo(), dialog.Descending());
  gridProduct->Invalidate();
}

void TfrmProduct::SearchClick() {
  TfrmSearchProfile dialog(this, *FRegistration);
  if (dialog.ShowModal() != mrOk) return;
  const int found = dialog.Result();
  // An index below 0 or past the last record means not found; the dialog's own start value is -1.
  if (found < 0 || found >= FRegistration->DB().GetCount()) {
    AppMessageBoxText("該当文字列が見つかりませんでした"_sj, {bkOK}, 0, 0);
    return;
  }
  SelectRow(found);
}

void TfrmProduct::ReplaceClick() {
  TfrmReplaceProfile dialog(this, *FRegistration);
  if (dialog.ShowModal() != mrOk) return;
  // OK has already made the replacements; what remains is to report them and repaint the list.
  const int n = dialog.Result();
  AppMessageBoxText(n == 0 ? "該当文字列が見つかりませんでした"_sj : Format("%d件を置換しました"_sj, n), {bkOK}, 0,
                    0);
  gridProduct->Invalidate();
}

void TfrmProduct::PictureSelectClick(bool Mark) {
  TPictureEx picture;
  // The selection starts from a copy of the current picture. The record gets the result only when
  // the selection succeeds, so cancelling leaves it unchanged.
  picture.Assign(Mark ? &FRegistration->Page().Mark : &FRegistration->Page().Face);
  if (!SelectFacePicture(this, Mark ? "マークイメージの選択"_sj : "顔イメージの選択"_sj, Mark, picture)) return;
  if (Mark)
    FRegistration->SetMark(&picture);
  else
    FRegistration->SetFace(&picture);
}

void TfrmProduct::PictureDeleteClick(bool Mark) {
  if (AppMessageBoxText(Format("%sを削除してよろしいですか？"_sj, Mark ? "マーク"_sj : "顔イメージ"_sj),
                        {bkOK, bkCancel}, 0, 1) != mrOk)
    return;
  // Removing a picture means storing an empty one, which ShowPage treats as no image.
  TPicture empty;
  if (Mark)
    FRegistration->SetMark(&empty);
  else
    FRegistration->SetFace(&empty);
}

TProfileChoice ShowProfileRegistration(TComponent* Owner, TProfileInfo2& DocumentProfile, const GUID* FieldGuid,
                                       TProfileDB2& DB) {
  TfrmProduct form(Owner, DB);
  form.LocateProfile(DocumentProfile);
  // Located second, so the field's profile wins over the document's when both are given.
  if (FieldGuid) form.LocateGUID(*FieldGuid);
  // With mrYes the selected record is taken as chosen. After any other result the document keeps
  // its profile if the database still has it; if it was deleted, the current record takes its
  // place and the answer is pcReplaced.
  const TModalResult result = form.ShowModal();
  // Closing wrote the pending edits back.
  if (result != mrYes && DB.IndexOf(DocumentProfile) >= 0) return pcKept;
  // When no current record can be taken, the answer is pcKept even after mrYes.
  if (!form.TakeCurrent(DocumentProfile)) return pcKept;
  return result == mrYes ? pcChosen : pcReplaced;
}
