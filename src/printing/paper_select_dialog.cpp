/*
 * Lists the label papers of the database by genre, maker and group, and lets the user pick, add,
 * edit or delete one. Each row carries its paper's index in FPapers, and FModel is read at that
 * same index, so after a change to the database the model is rebuilt first and the rows after it.
 * A genre change runs RefreshFilters and then RebuildList; a row change runs UpdatePreview and
 * ButtonEnablerClick. The orientation buttons decide the orientation: GetSelectedPaper copies
 * their state into the database's paper. SetLabelData or SelectPaper preselects a paper before the
 * dialog is shown.
 */
#include "printing/paper_select_dialog.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "base/controls/watch_cursor.h"
#include "base/japanese_conversion.h"
#include "base/misc_utils.h"
#include "graphics/skin_resources.h"
#include "label/document.h"
#include "paper/advanced_paper_mode.h"
#include "platform/rtl/format.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/list_controls.h"
#include "platform/vcl/std_controls.h"
#include "platform/vcl/views.h"
#include "printing/paper_dialog_parts.h"
#include "printing/paper_editors.h"
#include "printing/paper_forms.h"
#include "printing/paper_maintenance.h"
#include "printing/paper_view.h"

namespace {

using vn::printing::MakeControl;
using vn::printing::ShowHintOf;

// Longer names stand before the shorter ones they begin with.
const AnsiString* MakerPrefixes() {
  // Static, so the returned pointer stays valid after the call. SplitMakerPrefix stops at the
  // first empty entry, so a new name must stand before the last one.
  static const AnsiString list[] = {"エイブリィデニソンマクセル"_sj,
                                    "エイブリィデニソン"_sj,
                                    "サンワサプライ"_sj,
                                    "ナナクリエイト"_sj,
                                    "ＳＡＮＷＡ"_sj,
                                    "サンワ"_sj,
                                    "Ａ－ＯＮＥ"_sj,
                                    "エーワン"_sj,
                                    "ナナ"_sj,
                                    "nana",
                                    "ＨＩＳＡＧＯ"_sj,
                                    "ヒサゴ"_sj,
                                    "ＥＬＥＣＯＭ"_sj,
                                    "エレコム"_sj,
                                    "エイブリイ"_sj,
                                    "AVERY",
                                    "エイブリィ"_sj,
                                    "ソフマップ"_sj,
                                    "Sofmap",
                                    "ＫＯＫＵＹＯ"_sj,
                                    "コクヨ"_sj,
                                    "ＮＩＣＨＩＢＡＮ"_sj,
                                    "ニチバン"_sj,
                                    "ＰＬＵＳ"_sj,
                                    "プラス"_sj,
                                    "アルプス"_sj,
                                    "三菱化学"_sj,
                                    "ライオン事務機"_sj,
                                    "RISO",
                                    "花王"_sj,
                                    "キヤノン"_sj,
                                    ""};
  return list;
}

// An empty prefix matches nothing, although every string begins with it.
bool StartsWith(const AnsiString& S, const AnsiString& Prefix) {
  return !Prefix.empty() && S.compare(0, Prefix.size(), Prefix) == 0;
}

// Takes over Info and hands it on as a T. Null comes back when Info is null or of another type; in
// the latter case the object is freed here with Info.
template <class T>
std::unique_ptr<T> Typed(std::unique_ptr<TExtraPaperInfo> Info) {
  if (auto* typed = dynamic_cast<T*>(Info.get())) {
    // Ownership moves to the new pointer after the cast has succeeded; without the release both
    // pointers would delete the object.
    Info.release();
    return std::unique_ptr<T>(typed);
  }
  return nullptr;
}


// The number before the first "面"; 0 when it is none.
int FaceCountOf(const AnsiString& Text) {
  // "12面" gives 12. A text without "面" is parsed whole, so a plain "12" gives 12 as well.
  const size_t at = Text.find("面"_sj);
  return StrToIntDef(at == AnsiString::npos ? Text : Text.substr(0, at), 0);
}

// Sub-item 0 is the list's second column. A row with fewer sub-items yields an empty text instead
// of an out-of-range access.
AnsiString SubItem(TListItem* Item, int Index) {
  return Index < Item->SubItems()->Count() ? Item->SubItems()->Strings(Index) : AnsiString();
}

// Compares by character codes, not by dictionary order, and reduces the result to -1, 0 or 1 so
// that ColumnClick can negate it.
int Ordinal(const AnsiString& A, const AnsiString& B) {
  const int c = A.compare(B);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

// Tries each maker in its listed and then its half-width spelling before going on to the next. The
// longer-first order of the list therefore holds for both spellings: "サンワサプライ" is recognised
// before "サンワ" could leave "サプライ" in Rest.
void SplitMakerPrefix(const AnsiString& Name, AnsiString& Maker, AnsiString& Rest) {
  Maker.clear();
  Rest = Name;
  for (const AnsiString* p = MakerPrefixes(); !p->empty(); ++p) {
    const AnsiString half = ZenToHan(*p);
    if (StartsWith(Name, *p)) {
      Maker = *p;
      Rest = TrimSpaces(Name.substr(p->size()));
      return;
    }
    if (StartsWith(Name, half)) {
      Maker = HanToZen(*p);
      // The cut uses the length of the half-width spelling, since that is what Name begins with
      // and it can be shorter than the listed one.
      Rest = TrimSpaces(Name.substr(half.size()));
      return;
    }
  }
}

// A name the database knows gives a clone of the document's own paper. Otherwise a read-only paper
// loses its maker prefix: "エーワン 12345" gives a clone of the database's "12345" if there is one,
// else an editable copy renamed to "12345", with Maker "エーワン" in both cases. A paper that is not
// read-only keeps its name. Nothing is stored here; SelectPaper does that.
std::unique_ptr<TPaperInfo> ConvertPaper(const TPapers& Papers, const TPaperInfo& Paper, AnsiString& Maker) {
  Maker.clear();
  if (Papers.IndexOfPaper(Paper.PaperName()) >= 0) return vn::paper::ClonePaper(Paper);
  if (Paper.ReadOnly()) {
    AnsiString rest;
    SplitMakerPrefix(Paper.PaperName(), Maker, rest);
    // A name that is only a maker keeps its name: names are the database's keys.
    if (rest.empty()) rest = Paper.PaperName();
    const int at = Papers.IndexOfPaper(rest);
    if (at >= 0) return vn::paper::ClonePaper(*Papers.GetPaper(at));
    auto copy = vn::paper::ClonePaper(Paper);
    copy->SetPaperName(rest);
    // The same group name the dialog's constructor passes to SetGenres, which ties it to the card
    // paper genre.
    copy->SetGroupName("名刺"_sj);
    copy->SetReadOnly(false);
    return copy;
  }
  auto copy = vn::paper::ClonePaper(Paper);
  copy->SetGroupName("名刺"_sj);
  return copy;
}

// Column 0 is the row's caption, and column n above it is sub-item n - 1. The face count is
// compared as a number, so "8面" comes before "12面"; as text it would come after.
int ComparePaperRows(TListItem* Item1, TListItem* Item2, int Column) {
  switch (Column) {
    case 0: return Ordinal(Item1->Caption(), Item2->Caption());
    case 1: {
      const int a = FaceCountOf(SubItem(Item1, 0)), b = FaceCountOf(SubItem(Item2, 0));
      return a < b ? -1 : a > b ? 1 : 0;
    }
    default: return Ordinal(SubItem(Item1, Column - 1), SubItem(Item2, Column - 1));
  }
}

VN_PUBLISHED(TfrmPaperSelect) {}

TfrmPaperSelect::TfrmPaperSelect(TComponent* Owner, TPapersV2& Papers) : TForm(Owner), FPapers(Papers) {
  IPtr<IUnknown> watch = ShowWatchCursor();
  // Build has to come first: SetGenres below reads the items of cmbGenre, and the frame that gets
  // the papers is created there too.
  Build();
  InitializeForm(this);
  FModel = std::make_unique<TPapersUI>(&FPapers);
  FModel->SetGenreDefaults(2, -1);
  TStringList groupGenres;
  groupGenres.SetText("名刺=名刺用紙"_sj);
  FModel->SetGenres(*cmbGenre->Items(), groupGenres);
  framePaperSelectExFunc1->SetPapers(&FPapers);
  framePaperSelectExFunc1->SetOnRefresh([this] { actResetPapers(); });
}

// Set before the controls are torn down, so a selection event raised by the dying list returns at
// once instead of running UpdatePreview on a half-destroyed form.
TfrmPaperSelect::~TfrmPaperSelect() { FDestroying = true; }

void TfrmPaperSelect::Build() {
  SetName("frmPaperSelect");
  SetCaption("用紙の選択"_sj);
  SetHelpContext(hcPaperSelect);
  SetBorderStyle(bsDialog);
  SetPosition(poMainFormCenter);
  SetClientSize(780, 520);
  Constraints()->SetMinWidth(685);
  Constraints()->SetMinHeight(480);

  MakeControl<TLabel>(this, this, "lblGenre", "用紙ジャンル(&J)"_sj, 12, 12, 150, 18);
  cmbGenre = MakeControl<TComboBox>(this, this, "cmbGenre", "", 12, 32, 240, 26);
  cmbGenre->SetStyle(csDropDownList);
  // The order gives the genre numbers used throughout the dialog: 0 recently used, 1 card papers,
  // 2 user-defined. btnOKClick also saves the number as a setting, so reordering the items would
  // change the meaning of saved values.
  for (const AnsiString& g : {"★最近使った用紙★"_sj, "名刺用紙"_sj, "ユーザー定義"_sj}) cmbGenre->Items()->Add(g);
  ShowHintOf(cmbGenre, "用紙ジャンルを選択します"_sj);
  // The card papers until a paper or the settings choose a genre.
  cmbGenre->SetItemIndex(1);
  // Attached after the first SetItemIndex, because RefreshFilters needs FModel, which does not
  // exist until Build has returned.
  cmbGenre->SetOnChange([this](TObject*) {
    if (!FGenreGuard) RefreshFilters(true);
  });
  MakeControl<TLabel>(this, this, "lblMaker", "用紙メーカー(&M)"_sj, 264, 12, 150, 18);
  lstMaker = MakeControl<TComboBox>(this, this, "lstMaker", "", 264, 32, 252, 26);
  lstMaker->SetStyle(csDropDownList);
  lstMaker->SetDropDownCount(16);
  ShowHintOf(lstMaker, "用紙メーカーを選びます"_sj);
  lstMaker->SetOnChange([this](TObject*) {
    RebuildList();
    if (ListView1->ItemCount() > 0) ListView1->SetSelected(ListView1->Items(0));
  });
  // Hidden, yet still in force: RebuildList filters by its text, SelectGenreForPaper sets it and
  // btnOKClick saves it with the defaults.
  cmbGroup = MakeControl<TComboBox>(this, this, "cmbGroup", "", 12, 0, 100, 26);
  cmbGroup->SetStyle(csDropDownList);
  cmbGroup->SetVisible(false);

  MakeControl<TLabel>(this, this, "lblPaperName", "用紙名(&N)"_sj, 12, 66, 150, 18);
  ListView1 = MakeControl<TListView>(this, this, "ListView1", "", 12, 86, 504, 380);
  ListView1->SetViewStyle(vsReport);
  ListView1->SetReadOnly(true);
  ListView1->SetHideSelection(false);
  const std::pair<AnsiString, int> columns[] = {{" 用紙品番"_sj, 154},
                                                {" 面数"_sj, 60},
                                                {" 用紙サイズ"_sj, 110},
                                                {" メーカー名"_sj, 150}};
  for (const auto& [caption, width] : columns) {
    TListColumn* c = ListView1->AddColumn();
    c->SetCaption(caption);
    c->SetWidth(width);
  }
  ListView1->SetOnColumnClick([this](TObject*, TListColumn* Column) { ColumnClick(Column->Index()); });
  ListView1->SetOnSelectItem([this](TObject*, TListItem*, bool) {
    if (FDestroying) return;
    UpdatePreview();
    ButtonEnablerClick();
  });
  // Goes through the OK button, so a double-click gets the same questions and the same saving as a
  // press of OK.
  ListView1->SetOnDblClick([this](TObject*) {
    if (ListView1->Selected()) btnOK->Click();
  });

  const int rx = 532, rw = 236;
  auto* paperPanel = MakeControl<TPanel>(this, this, "pnlPaper", "", rx, 12, rw, 226);
  paperPanel->SetBevelOuter(bvLowered);
  paperPanel->SetColor(clWindow);
  PaperSite1 = new TPaperSite(this);
  PaperSite1->SetName("PaperSite1");
  PaperSite1->SetParent(paperPanel);
  PaperSite1->SetLogSize(214, 214);
  // 254 units per inch make one unit a tenth of a millimetre (25.4 mm x 10), the unit in which
  // RebuildList reads the paper sizes.
  PaperSite1->Scaler()->SetUnitDPI(254);
  PaperSite1->SetDrawInfo(false);
  PaperSite1->SetEnabled(false);
  PaperSite1->SetVisible(false);

  // The four buttons' pictures: same, separately, portrait, landscape.
  auto* pack = new TMatrixImagePack(this);
  pack->SetName("mipPaperSeparately");
  pack->SetCountCol(4);
  pack->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  pack->ImageLoader().SetResType("RT_BITMAP");
  pack->ImageLoader().SetResName(vn::graphics::skin::names::BtnPaperSeparately);
  // The pictures are optional: if loading them throws, the buttons are made with captions alone
  // and the dialog still opens.
  bool glyphs = true;
  try {
    pack->Loaded();
  } catch (const Exception&) {
    glyphs = false;
  }
  auto button = [&](TWinControl* parent, const char* name, const AnsiString& caption, int tag, int group, int x,
                    int y, int w, const AnsiString& hint) {
    auto* b = MakeControl<TSpeedButton>(parent, this, name, caption, x, y, w, 30);
    // Buttons that share a nonzero group index release one another: group 1 is the orientation
    // pair, group 2 the design pair. The tag is also the picture's column in the pack, 0 to 3.
    b->SetGroupIndex(group);
    b->SetTag(tag);
    ShowHintOf(b, hint);
    if (glyphs) {
      TPicture picture;
      pack->GetImage(&picture, tag);
      b->SetGlyph(&picture.Bitmap());
    }
    return b;
  };
  auto* direction = MakeControl<TGroupBox>(this, this, "gbDirection", "用紙方向"_sj, rx, 244, rw, 62);
  btnPaperVertical =
      button(direction, "btnPaperVertical", "縦長"_sj, 2, 1, 10, 22, 104, "用紙方向を縦長（正立）にします"_sj);
  btnPaperHorizontal = button(direction, "btnPaperHorizontal", "横長"_sj, 3, 1, 122, 22, 104,
                              "用紙方向を横長（左90度回転）にします"_sj);
  btnPaperVertical->SetDown(true);
  // Redrawing is enough to turn the paper, because UpdatePreview fetches it through
  // GetSelectedPaper, which applies the state of these buttons.
  for (TSpeedButton* b : {btnPaperVertical, btnPaperHorizontal})
    b->SetOnClick([this](TObject*) { UpdatePreview(); });

  auto* design = MakeControl<TGroupBox>(this, this, "gbDesign", "デザイン"_sj, rx, 312, rw, 96);
  pnlDesignStyle = MakeControl<TPanel>(design, this, "pnlDesignStyle", "", 8, 20, rw - 16, 70);
  pnlDesignStyle->SetBevelOuter(bvNone);
  btnPaperSeparatelyOff = button(pnlDesignStyle, "btnPaperSeparatelyOff", "全てのラベルを同じにする"_sj, 0, 2, 0,
                                 2, rw - 16, "すべてのラベルを同じデザインにします"_sj);
  btnPaperSeparatelyOn = button(pnlDesignStyle, "btnPaperSeparatelyOn", "ラベルごとにデザインする"_sj, 1, 2, 0, 36,
                                rw - 16, "ラベルごとに別々にデザインします"_sj);
  btnPaperSeparatelyOff->SetDown(true);

  auto* details = MakeControl<TGroupBox>(this, this, "gbPaperKind", "用紙種類"_sj, rx, 414, rw, 52);
  mmPaperDetails = MakeControl<TLabel>(details, this, "mmPaperDetails", "", 8, 20, rw - 16, 28);
  mmPaperDetails->SetAutoSize(false);
  mmPaperDetails->SetWordWrap(true);
  // The bounds are set again because a label that sizes itself may have shrunk around its empty
  // caption before AutoSize was turned off.
  mmPaperDetails->SetBounds(8, 20, rw - 16, 28);
  ShowHintOf(mmPaperDetails, "用紙の詳細情報が表示されます"_sj);

  const int y = 480;
  chkDefault = MakeControl<TCheckBox>(this, this, "chkDefault", "標準の用紙にする(&S)"_sj, 12, y + 4, 180, 22);
  btnNew = MakeControl<TButton>(this, this, "btnNew", "新規登録"_sj, 196, y, 84, 30);
  btnEdit = MakeControl<TButton>(this, this, "btnEdit", "用紙編集"_sj, 284, y, 84, 30);
  btnDelete = MakeControl<TButton>(this, this, "btnDelete", "用紙削除"_sj, 372, y, 84, 30);
  btnDelete->SetVisible(false);
  btnNew->SetOnClick([this](TObject*) { EditPaper(true); });
  btnEdit->SetOnClick([this](TObject*) { EditPaper(false); });
  btnDelete->SetOnClick([this](TObject*) { btnDeleteClick(); });
  framePaperSelectExFunc1 = new TframePaperSelectExFunc(this);
  framePaperSelectExFunc1->SetName("framePaperSelectExFunc1");
  framePaperSelectExFunc1->SetParent(this);
  framePaperSelectExFunc1->SetBounds(460, y, 96, 30);
  framePaperSelectExFunc1->SetVisible(false);

  btnOK = MakeControl<TBitBtn>(this, this, "btnOK", "", 560, y, 100, 30);
  btnOK->SetKind(bkOK);
  // The bkOK kind gives the button the modal result mrOk, which would close the dialog on any
  // click. It is cleared after SetKind so that the dialog closes with mrOk when btnOKClick agrees.
  btnOK->SetModalResult(mrNone);
  btnOK->SetEnabled(false);
  btnOK->SetOnClick([this](TObject*) {
    if (btnOKClick()) SetModalResult(mrOk);
  });
  btnCancel = MakeControl<TButton>(this, this, "btnCancel", "キャンセル"_sj, 668, y, 100, 30);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  hmUsePaperHistory = new THistoryManager(this);
  hmUsePaperHistory->SetName("hmUsePaperHistory");
  hmUsePaperHistory->SetRegistryKey("$(UsedPaperHistory)");
  hmUsePaperHistory->SetLimit(20);
}

void TfrmPaperSelect::DoShow() {
  framePaperSelectExFunc1->SetVisible(AdvancedPaperMode);
  ButtonEnablerClick();
  TForm::DoShow();
  // The row is usually selected before the window appears, so it is scrolled into view once the
  // form is shown.
  if (TListItem* item = ListView1->Selected()) item->MakeVisible(false);
  ListView1->SetFocus();
}

// The modal result is not looked at, so papers added, edited or deleted are saved even when the
// user cancels the choice. A failed save is reported and the dialog closes all the same.
void TfrmPaperSelect::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  if (!FPapers.HasChanged() || FPapers.ReadOnly()) return;
  try {
    FPapers.Save();
  } catch (const Exception& e) {
    AppShowMessage(e.Message());
  }
}

// Reads the paper's index from the row's data, not from its position, so it stays right after
// sorting. Gives -1 without a selection or when the index no longer lies within the database.
int TfrmPaperSelect::SelectedIndex() const {
  TListItem* item = ListView1->Selected();
  if (!item) return -1;
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(item->Data()));
  return index >= 0 && index < FPapers.GetCount() ? index : -1;
}

// Leaves the list in database order. Callers that want a row selected do it afterwards, as the old
// rows and their selection are gone.
void TfrmPaperSelect::RebuildList() {
  ListView1->BeginUpdate();
  ListView1->ClearItems();
  const TPaperForms forms;
  const int genre = cmbGenre->ItemIndex();
  // Item 0 of both combo boxes is the "all" entry and stands for no filter, as does an index of
  // -1.
  const AnsiString maker = lstMaker->ItemIndex() > 0 ? lstMaker->Text() : AnsiString();
  const AnsiString group = cmbGroup->ItemIndex() > 0 ? cmbGroup->Text() : AnsiString();
  for (int j = 0; j < FModel->Count() && j < FPapers.GetCount(); ++j) {
    const TPaperInfoUI& entry = FModel->Items(j);
    if (entry.Genre != genre) continue;
    if (!maker.empty() && entry.Maker != maker) continue;
    if (!group.empty() && entry.GroupName != group) continue;
    const TPaperInfo* paper = FPapers.GetPaper(j);
    // Papers whose record names a front paper are left out here, but the advanced mode lists them
    // like the others.
    if (!AdvancedPaperMode) {
      auto vardel = Typed<TExVardelInfo>(FPapers.GetExtraPaperInfo("ExtraVardelInfo", paper->PaperName()));
      // Back-side papers come with their front paper.
      if (vardel && !vardel->FrontPaper().empty()) continue;
    }
    TListItem* row = ListView1->AddItem();
    row->SetCaption(paper->PaperName());
    row->SetData(reinterpret_cast<void*>(static_cast<intptr_t>(j)));
    row->SubItems()->Add(Format("%d面"_sj, {paper->GetFaceCount()}));
    // The portrait sides are used, so the form is found whichever way the paper is turned. A size
    // without a named form is shown as width x height in millimetres.
    const int form = forms.IndexOfSize(paper->PortraitWidth(), paper->PortraitHeight());
    row->SubItems()->Add(form >= 0 ? forms.Items(form).Name
                                   : Format("%sx%smm", {TenthsToStr(paper->PortraitWidth()),
                                                        TenthsToStr(paper->PortraitHeight())}));
    row->SubItems()->Add(entry.Maker);
  }
  ListView1->EndUpdate();
  UpdatePreview();
  ButtonEnablerClick();
}

void TfrmPaperSelect::ColumnClick(int Column) {
  // FSortColumn holds the column last sorted in ascending order. A first click on column 1 sorts
  // up and stores 1, a second sorts down and stores -1, and a third sorts up again.
  const bool descending = Column == FSortColumn;
  FSortColumn = descending ? -1 : Column;
  ListView1->CustomSort(
      [Column, descending](TListItem* a, TListItem* b, intptr_t) {
        const int c = ComparePaperRows(a, b, Column);
        return descending ? -c : c;
      },
      0);
}

// Refills the maker and group boxes for the current genre and restores their former texts where
// the new lists still have them, else picks the first entry.
void TfrmPaperSelect::RefreshFilters(bool Rebuild) {
  const int genre = cmbGenre->ItemIndex();
  const AnsiString maker = lstMaker->ItemIndex() >= 0 ? lstMaker->Text() : AnsiString();
  const AnsiString group = cmbGroup->ItemIndex() >= 0 ? cmbGroup->Text() : AnsiString();
  // RebuildList shows entries whose Genre equals the combo index, so the papers of the history are
  // put into genre 0 before it runs. AssignGenres sets the genres anew when another one is chosen.
  if (genre == 0)
    FModel->SetGenreOfNames(hmUsePaperHistory->GetItems(), 0);
  else
    FModel->AssignGenres();
  TStringList makers, groups;
  FModel->GetMakersOfGenre(makers, "すべてのメーカー"_sj, genre, "");
  FModel->GetGroupsOfGenre(groups, "すべての用途"_sj, genre, "");
  for (auto [list, items, remembered] :
       {std::tuple{lstMaker, &makers, maker}, std::tuple{cmbGroup, &groups, group}}) {
    list->Items()->Assign(*items);
    list->SetEnabled(items->Count() > 0);
    const int at = list->Items()->IndexOf(remembered);
    list->SetItemIndex(at >= 0 ? at : 0);
  }
  // With Rebuild false the rows are still those of the old filters, and the caller has to run
  // RebuildList itself, as SelectGenreForPaper does after setting group and maker.
  if (!Rebuild) return;
  RebuildList();
  if (ListView1->ItemCount() > 0) ListView1->SetSelected(ListView1->Items(0));
}

// A Genre outside the list, such as -1, keeps the current genre but still refreshes the filters.
void TfrmPaperSelect::SetGenre(int Genre, bool Rebuild) {
  if (FGenreGuard) return;
  if (Genre >= 0 && Genre < cmbGenre->Items()->Count()) {
    // While the guard is up, a change event from the combo box does not start a second refresh
    // that would ignore Rebuild.
    FGenreGuard = true;
    cmbGenre->SetItemIndex(Genre);
    FGenreGuard = false;
  }
  RefreshFilters(Rebuild);
}

// Sets the filters so that the paper is likely to be listed, then rebuilds the rows; selecting the
// row is left to the caller.
void TfrmPaperSelect::SelectGenreForPaper(const TPaperInfo* Paper) {
  if (Paper->ReadOnly()) {
    // A read-only paper switches to the card papers if its group belongs there; otherwise -1
    // leaves the genre alone.
    SetGenre(FModel->GenreOfGroup(Paper->GroupName()) == 1 ? 1 : -1, false);
  } else {
    const bool recent = hmUsePaperHistory->GetItems().IndexOf(Paper->PaperName()) >= 0;
    // The saved default genre wins. Without one, a paper from the history opens genre 0 and any
    // other opens genre 2.
    SetGenre(ReadSettingInteger("DefaultFaceGenre", recent ? 0 : 2), false);
  }
  const AnsiString defaultGroup = ReadSettingString("DefaultFaceGroup", "");
  int at = defaultGroup.empty() ? -1 : cmbGroup->Items()->IndexOf(defaultGroup);
  if (at < 0) at = cmbGroup->Items()->IndexOf(Paper->GroupName());
  if (at >= 0) cmbGroup->SetItemIndex(at);
  // The "all makers" entry is preferred, since it cannot filter the paper out. The paper's own
  // company is looked up if the list lacks that entry.
  at = lstMaker->Items()->IndexOf("すべてのメーカー"_sj);
  if (at < 0) {
    auto ex = Typed<TExPaperInfo>(FPapers.GetExtraPaperInfo("ExtraInfos", Paper->PaperName()));
    at = lstMaker->Items()->IndexOf(TPapersUI::OtherIfEmpty(ex ? ex->Company() : AnsiString()));
  }
  if (at >= 0) lstMaker->SetItemIndex(at);
  RebuildList();
}

// Keeps the pointer without owning it; btnOKClick reads the label data again, so it must live
// until then. The design flag is taken over before SelectPaper because the preview shows it.
void TfrmPaperSelect::SetLabelData(TLabelData* LabelData) {
  FLabelData = LabelData;
  if (!LabelData) return;
  FSeparatelyDesign = LabelData->SeparatelyDesign();
  if (const TPaperInfo* paper = LabelData->GetPaperInfo()) SelectPaper(paper);
}

// Looks for the whole caption from row 0 on. A name that the filters hide leaves the selection as
// it was.
void TfrmPaperSelect::SelectRowOf(const AnsiString& Name) {
  TListItem* row = ListView1->FindCaption(0, Name, false, true, false);
  if (!row) return;
  ListView1->SetSelected(row);
  row->MakeVisible(false);
}

void TfrmPaperSelect::SelectPaper(const TPaperInfo* Paper) {
  if (!Paper) return;
  AnsiString maker;
  std::unique_ptr<TPaperInfo> copy = ConvertPaper(FPapers, *Paper, maker);
  // The buttons are set before any row is selected: GetSelectedPaper would otherwise write the
  // previous orientation into the new paper.
  btnPaperVertical->SetDown(!copy->Landscape());
  btnPaperHorizontal->SetDown(copy->Landscape());
  SelectGenreForPaper(copy.get());
  // A paper the database holds is never replaced by the document's copy.
  if (!ListView1->FindCaption(0, copy->PaperName(), false, true, false) &&
      FPapers.IndexOfPaper(copy->PaperName()) < 0) {
    FPapers.StorePaper(copy.get());
    // An existing record is kept, so its company is not overwritten by the maker split from the
    // old name.
    if (!FPapers.GetExtraPaperInfo("ExtraInfos", copy->PaperName())) {
      TExPaperInfo ex;
      ex.SetPaperName(copy->PaperName());
      ex.SetCompany(maker);
      FPapers.StoreExtraPaperInfo("ExtraInfos", &ex);
    }
    // The first SelectGenreForPaper ran without the new paper, so the model is rebuilt and the
    // filters and rows are set once more.
    FModel->Rebuild();
    SelectGenreForPaper(copy.get());
  }
  SelectRowOf(copy->PaperName());
  btnDelete->SetVisible(true);
  ButtonEnablerClick();
}

// Changes the paper it returns. The three record getters below call it too, so they also apply the
// orientation buttons.
TPaperInfo* TfrmPaperSelect::GetSelectedPaper() {
  const int index = SelectedIndex();
  if (index < 0) return nullptr;
  TPaperInfo* paper = FPapers.GetPaper(index);
  paper->SetLandscape(btnPaperHorizontal->Down());
  return paper;
}

std::unique_ptr<TExPaperInfo> TfrmPaperSelect::GetSelectedExPaperInfo() {
  const TPaperInfo* p = GetSelectedPaper();
  return p ? Typed<TExPaperInfo>(FPapers.GetExtraPaperInfo("ExtraInfos", p->PaperName())) : nullptr;
}

std::unique_ptr<TImagePaperInfo> TfrmPaperSelect::GetSelectedImagePaperInfo() {
  const TPaperInfo* p = GetSelectedPaper();
  return p ? Typed<TImagePaperInfo>(FPapers.GetExtraPaperInfo("PaperImages", p->PaperName())) : nullptr;
}

std::unique_ptr<TExVardelInfo> TfrmPaperSelect::GetSelectedExVardelInfo() {
  const TPaperInfo* p = GetSelectedPaper();
  return p ? Typed<TExVardelInfo>(FPapers.GetExtraPaperInfo("ExtraVardelInfo", p->PaperName())) : nullptr;
}

void TfrmPaperSelect::UpdatePreview() {
  TPaperInfo* paper = GetSelectedPaper();
  PaperSite1->SetVisible(paper != nullptr);
  if (!paper) {
    PaperSite1->SetPaper(nullptr);
    mmPaperDetails->SetCaption("");
    return;
  }
  PaperSite1->SetPaper(paper);
  if (auto images = Typed<TImagePaperInfo>(FPapers.GetExtraPaperInfo("PaperImages", paper->PaperName()))) {
    AddPaperImagesToPaperView(PaperSite1, paper, images.get(), true);
    ClearPaperImageLayer(PaperSite1);
  }
  // Separate designs are offered for papers with more than one face that are not TFreePaperInfo.
  // For the rest the buttons are disabled, and btnOKClick then takes the design as separate.
  const bool design = !dynamic_cast<TFreePaperInfo*>(paper) && paper->GetFaceCount() > 1;
  pnlDesignStyle->SetEnabled(design);
  btnPaperSeparatelyOff->SetEnabled(design);
  btnPaperSeparatelyOn->SetEnabled(design);
  btnPaperSeparatelyOn->SetDown(FSeparatelyDesign);
  btnPaperSeparatelyOff->SetDown(!FSeparatelyDesign);
  auto vardel = Typed<TExVardelInfo>(FPapers.GetExtraPaperInfo("ExtraVardelInfo", paper->PaperName()));
  mmPaperDetails->SetCaption(vardel ? vardel->PaperMemo() : AnsiString());
}

void TfrmPaperSelect::ButtonEnablerClick() {
  const int index = SelectedIndex();
  const bool selected = index >= 0;
  btnOK->SetEnabled(selected);
  // Adding a paper needs a selection as well, because EditPaper starts the new one from the
  // selected paper.
  btnNew->SetEnabled(selected);
  const bool editable = selected && (AdvancedPaperMode || !FPapers.GetPaper(index)->ReadOnly());
  btnEdit->SetEnabled(editable);
  btnDelete->SetEnabled(editable);
}

// Asks before label data would be dropped or moved; any answer but yes keeps the dialog open with
// no setting or history entry written.
bool TfrmPaperSelect::btnOKClick() {
  TPaperInfo* paper = GetSelectedPaper();
  if (!paper) return false;
  if (FLabelData && FLabelData->GetPaperInfo()) {
    const int now = paper->GetFaceCount(), before = FLabelData->GetPaperInfo()->GetFaceCount();
    bool lost = false, any = false;
    for (int i = 0; i < before; ++i) {
      if (!FLabelData->HasLabelData(i)) continue;
      any = true;
      // Labels count from 0: going from 10 faces to 8, data on label 9 is lost (9 >= 8), while
      // data on label 3 leads to the milder question.
      if (i >= now) lost = true;
    }
    AnsiString question;
    if (lost)
      question = "選択された用紙に入りきらないラベルデータは削除されます\r\nよろしいですか？"_sj;
    else if (any)
      question = "選択されたラベルに入りきらないデータは位置関係が変わります\r\nよろしいですか？"_sj;
    if (!question.empty() && AppMessageBox(question, {bkYes, bkNo}, 0, 1) != mrYes) return false;
  }
  FSeparatelyDesign = btnPaperSeparatelyOn->Enabled() ? btnPaperSeparatelyOn->Down() : true;
  if (chkDefault->Checked()) {
    WriteSettingString("DefaultPaperName", paper->PaperName());
    WriteSettingBool("DefaultDesign", FSeparatelyDesign);
    WriteSettingBool("DefaultLandScape", paper->Landscape());
    WriteSettingInteger("DefaultFaceGenre", cmbGenre->ItemIndex());
    WriteSettingString("DefaultFaceGroup", cmbGroup->Text());
    WriteSettingString("DefaultFaceMaker", lstMaker->Text());
  }
  hmUsePaperHistory->Add(paper->PaperName());
  return true;
}

void TfrmPaperSelect::EditPaper(bool IsNew) {
  const int index = SelectedIndex();
  if (index < 0) return;
  const TPaperInfo* template_ = FPapers.GetPaper(index);
  // Copied before the edit, since storing or deleting papers may replace the object template_
  // points to.
  const AnsiString oldName = template_->PaperName();
  TfrmPaperTypeSelect editor(this);
  editor.SetAdvancedMode(AdvancedPaperMode);
  TStringList makers;
  FModel->GetMakers(makers, "すべてのメーカー"_sj, "");
  // These two entries are choices of the filter, not makers, so the editor does not offer them.
  for (const AnsiString& drop : {"すべてのメーカー"_sj, "その他"_sj})
    if (const int at = makers.IndexOf(drop); at >= 0) makers.Delete(at);
  editor.MakerChoices().Assign(makers);
  editor.LoadPaper(template_, &FPapers, IsNew);
  if (editor.ShowModal() != mrOk) return;
  const TPaperInfo* edited = editor.GetPaper();
  const AnsiString name = edited->PaperName();
  FPapers.StorePaper(edited);
  // A rename is a store under the new name followed by deleting the old one. For a new paper the
  // template stays, whatever the name.
  const bool renamed = !IsNew && name != oldName;
  if (renamed)
    if (const int old = FPapers.IndexOfPaper(oldName); old >= 0) FPapers.DeletePaper(old);
  FPapers.StoreExtraPaperInfo("ExtraInfos", editor.GetExPaperInfo());
  // A renamed paper keeps its pictures and card record under the new name.
  if (AdvancedPaperMode || renamed) {
    FPapers.StoreExtraPaperInfo("PaperImages", editor.GetImagePaperInfo());
    FPapers.StoreExtraPaperInfo("ExtraVardelInfo", editor.GetExVardelInfo());
  }
  FModel->Rebuild();
  if (const int at = FPapers.IndexOfPaper(name); at >= 0) SelectGenreForPaper(FPapers.GetPaper(at));
  // A saved default genre could have led elsewhere, so a new paper is always shown under genre 2.
  // This selects the first row, hence SelectRowOf comes last.
  if (IsNew) SetGenre(2, true);
  SelectRowOf(name);
}

void TfrmPaperSelect::btnDeleteClick() {
  const int index = SelectedIndex();
  if (index < 0) return;
  const AnsiString name = ListView1->Selected()->Caption();
  if (AppMessageBoxText(Format("「%s」を削除します。よろしいですか？"_sj, {name}), {bkYes, bkNo}, 0, 1) != mrYes)
    return;
  FPapers.DeletePaper(index);
  // The deletion shifts the indexes of later papers, so the model must be rebuilt before
  // RefreshFilters fills the rows from it.
  FModel->Rebuild();
  RefreshFilters(true);
}

// Runs when the advanced-mode frame reports a change. The filter boxes keep their entries, and no
// row is selected afterwards.
void TfrmPaperSelect::actResetPapers() {
  FModel->Rebuild();
  RebuildList();
}
