/*
 * Edits a text drawn with picture fonts: its characters, alignment, font and position. The
 * constructor lists the fonts by number from the data folder, and the font box draws a sample of
 * each, made when first needed and then kept. LoadFrom fills the controls from the object, OK
 * refuses text the fonts cannot show, and SaveTo writes the object without checking the text
 * again. FFontNumbers, FSamples and the items of the font box run in parallel, so one index serves
 * all three.
 */
#include "dialogs/shapes/deco_string_property.h"

#include <algorithm>
#include <filesystem>

#include "base/app_frame.h"
#include "base/controls/form_panel.h"
#include "base/controls/form_setup.h"
#include "base/controls/tabbed_panel.h"
#include "dialogs/dialogs_init.h"
#include "dialogs/frame/dialog_build.h"
#include "dialogs/frame/editor_protocol.h"
#include "dialogs/frame/position_panel.h"
#include "dialogs/frame/remembered_page.h"
#include "layout/text/deco_string.h"
#include "layout/text/picture_fonts.h"
#include "platform/rtl/str_utils.h"
#include "platform/vcl/containers.h"

using vn::dialogs::Place;
using vn::dialogs::PlaceLabel;

namespace {

int gPage = 0;
// Samples are drawn in a font of height 30 - 4 = 26 at an offset of 2, which leaves 2 above and
// below.
constexpr int kItemHeight = 30;

}  // namespace

// Works byte by byte. A two-byte Shift-JIS character fails on its lead byte, which lies outside
// these ranges, even if its second byte looks like a letter. Empty text passes, so btnOkClick
// tests for that separately.
bool IsDecoStringText(const AnsiString& Text) {
  return std::all_of(Text.begin(), Text.end(), [](char c) {
    return c == ' ' || c == '!' || c == '?' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
           (c >= 'a' && c <= 'z');
  });
}

VN_PUBLISHED(TfrmDecoString) {}

TfrmDecoString::TfrmDecoString(TComponent* Owner) : TForm(Owner) {
  SetName("frmDecoString");
  SetCaption("飾り文字の編集・設定"_sj);
  SetBorderStyle(bsDialog);
  SetHelpContext(5024);
  SetKeyPreview(true);
  SetShowHint(true);
  constexpr int page = 356;
  SetClientSize(8 + page + 8 + 92 + 8, 8 + 28 + 200 + 8);
  TabbedPanel1 = Place<TTabbedPanel>(this, this, "TabbedPanel1", 8, 8, page, 28);
  TStringList tabs;
  tabs.Add("文字"_sj);
  tabs.Add("位置"_sj);
  TabbedPanel1->SetTabs(tabs);
  Notebook1 = Place<TNotebook>(this, this, "Notebook1", 8, 36, page, 200);
  TStringList pages;
  pages.Add("Text");
  pages.Add("Position");
  Notebook1->SetPages(&pages);
  TabbedPanel1->OnChange = [this](TObject*) { Notebook1->SetPageIndex(TabbedPanel1->TabIndex()); };

  TWinControl* textPage = Notebook1->Page(0);
  auto* group = Place<TGroupBox>(textPage, this, "gbText", 8, 6, page - 16, 56, "文字(&T)"_sj);
  edtDecoString = Place<TEdit>(group, this, "edtDecoString", 10, 22, page - 36, 24);
  // Turns the input method off while typing; pasted text can still hold other characters, so OK
  // checks it.
  edtDecoString->SetImeMode(imDisable);
  PlaceLabel(textPage, "lblAlign", 10, 76, "文字配置(&A)"_sj);
  cmbAlign = Place<TComboBox>(textPage, this, "cmbAlign", 110, 72, 150, 24);
  cmbAlign->SetStyle(csDropDownList);
  // The item index is the alignment value that LoadFrom sets and SaveTo writes, so the order is
  // fixed.
  for (const AnsiString& a : {"左寄せ"_sj, "ｾﾝﾀﾘﾝｸﾞ"_sj, "右寄せ"_sj, "均等配置"_sj}) cmbAlign->Items()->Add(a);
  PlaceLabel(textPage, "lblFont", 10, 116, "フォント(&F)"_sj);
  cmbFont = Place<TComboBox>(textPage, this, "cmbFont", 110, 110, page - 126, 36);
  cmbFont->SetStyle(csOwnerDrawFixed);
  cmbFont->SetItemHeight(kItemHeight);
  // The items hold empty strings, and this handler paints all that is seen of them. Without a
  // sample only the background is filled.
  cmbFont->SetOnDrawItem([this](TWinControl*, int Index, const TRect& R, TOwnerDrawState) {
    TCanvas& c = *cmbFont->Canvas();
    c.FillRect(R);
    if (TBitmap* b = Sample(Index)) c.Draw(R.Left + 2, R.Top + 2, b);
  });

  fpnlPosition = Place<TFormPanel>(Notebook1->Page(1), this, "fpnlPosition", 6, 8, 292, 132);
  frmPosition = new TfrmPosition(this);
  fpnlPosition->SetForm(frmPosition);

  const vn::dialogs::TDialogButtons b = vn::dialogs::PlaceOkCancel(this, 8 + page + 8, 36);
  btnOk = b.Ok;
  btnOk->SetName("btnOk");
  btnOk->SetOnClick([this](TObject*) { btnOkClick(); });
  btnCancel = b.Cancel;
  InitializeForm(this);
  RestorePage(Notebook1, TabbedPanel1, gPage);
  // Needed before LoadFrom, which looks up the object's font in the list made here.
  ListFonts();
}

TfrmDecoString::~TfrmDecoString() { StorePage(Notebook1, gPage); }

void TfrmDecoString::ListFonts() {
  namespace fs = std::filesystem;
  TAppFrame* frame = AppFrame();
  const AnsiString folder = frame ? frame->LocateContentFile("Font", "飾り文字データ"_sj) : AnsiString();
  if (folder.empty()) return;
  std::error_code ec;
  // The error_code forms end the loop on a failure instead of throwing, so an unreadable folder
  // just yields no fonts or fewer.
  for (fs::directory_iterator it(vn::SysPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // The whole file name must be a number: \"12\" is listed as font 12, while \"12.bak\" falls
    // back to 0 and is skipped.
    const int32_t n = StrToIntDef(vn::Utf8ToSjis(it->path().filename().string()), 0);
    if (n != 0) FFontNumbers.push_back(n);
  }
  // The file system lists in no fixed order; the fonts show by number.
  std::sort(FFontNumbers.begin(), FFontNumbers.end());
  for (size_t i = 0; i < FFontNumbers.size(); ++i) cmbFont->Items()->Add("");
  FSamples.resize(FFontNumbers.size());
}

TBitmap* TfrmDecoString::Sample(int Index) {
  // The index can be -1 when no font is selected, as LoadFrom may leave it.
  if (Index < 0 || size_t(Index) >= FSamples.size()) return nullptr;
  if (!FSamples[size_t(Index)]) {
    TImageFont font;
    font.SetFontNo(FFontNumbers[size_t(Index)]);
    font.SetHeight(kItemHeight - 4);
    const AnsiString text = "CDLabel2!";
    TSize size{};
    font.TextExtent(text, size);
    auto b = std::make_unique<TBitmap>();
    // FSamples keeps ownership of the finished bitmap; callers only borrow the pointer.
    b->SetPixelFormat(pf24bit);
    // Keeps the bitmap at least 1 by 1 when the text measures nothing.
    b->SetSize(std::max<int>(1, size.cx), std::max<int>(1, size.cy));
    b->Canvas().Brush().SetColor(TColor(0xF0F0F0));
    b->Canvas().FillRect(Rect(0, 0, b->Width(), b->Height()));
    font.TextOut(b->Canvas(), 0, 0, text);
    // The same grey that filled the background is made transparent, so the item's own colour shows
    // around the letters.
    b->SetTransparentColor(TColor(0xF0F0F0));
    b->SetTransparent(true);
    FSamples[size_t(Index)] = std::move(b);
  }
  return FSamples[size_t(Index)].get();
}

void TfrmDecoString::LoadFrom(TDrawObject* Obj) {
  auto* s = dynamic_cast<TLODecoString*>(Obj);
  if (!s) return;
  TPositionData d;
  ReadObjectPosition(Obj, d);
  d.HasAutoSize = false;
  d.HasBlend = false;
  frmPosition->SetData(d);
  edtDecoString->SetText(s->Text());
  // Kept so that SaveTo can give the string its own font back when that font is not in the list.
  FFontNo = s->FontNo();
  const auto at = std::find(FFontNumbers.begin(), FFontNumbers.end(), FFontNo);
  // With fonts 3, 7 and 12 listed, font 7 selects item 1 and font 5 selects none, -1.
  cmbFont->SetItemIndex(at == FFontNumbers.end() ? -1 : int(at - FFontNumbers.begin()));
  // An alignment outside 0 to 3 is brought to the nearest listed one.
  cmbAlign->SetItemIndex(std::clamp<int>(s->Align(), 0, 3));
  FNew = !Obj->Parent();
  if (FNew) {
    SetCaption("飾り文字の追加"_sj);
    RestorePage(Notebook1, TabbedPanel1, 0);
    // A new string takes the first font rather than one that may not exist.
    if (cmbFont->ItemIndex() < 0 && HasFonts()) cmbFont->SetItemIndex(0);
  }
}

void TfrmDecoString::btnOkClick() {
  const AnsiString text = edtDecoString->Text();
  const AnsiString* problem = nullptr;
  if (!IsDecoStringText(text))
    problem = &"飾り文字には「A～Z、a～z、0～9、?、!」しか使えません"_sj;
  else if (text.empty())
    problem = &"文字列が入力されていません"_sj;
  if (!problem) return;
  // The button has already set the form's modal result when its click handler runs; clearing it
  // keeps the dialog open so the text can be corrected.
  SetModalResult(mrNone);
  AppMessageBox(*problem, {bkOK}, 0, 0);
}

void TfrmDecoString::SaveTo(TDrawObject* Obj) {
  auto* s = dynamic_cast<TLODecoString*>(Obj);
  if (!s) return;
  s->SetText(edtDecoString->Text());
  TPositionData d;
  frmPosition->GetData(d);
  WriteObjectPosition(Obj, d);
  const int i = cmbFont->ItemIndex();
  // No listed font chosen: the string keeps its own.
  s->SetFontNo(i >= 0 && size_t(i) < FFontNumbers.size() ? FFontNumbers[size_t(i)] : FFontNo);
  // With nothing selected the string keeps its alignment.
  if (cmbAlign->ItemIndex() >= 0) s->SetAlign(cmbAlign->ItemIndex());
  // Comes last because the fit depends on the text and font set above, and it replaces the size
  // written with the position.
  if (FNew) s->FitToText();
}

namespace {

class TDODecoStringEditor : public TDOPropertyEditor<TLODecoString, TfrmDecoString> {
 protected:
  TEditorProtocol Protocol() override {
    TEditorProtocol p;
    // With no fonts to choose from, the dialog is not shown. The cast relies on the form being the
    // class named in the template arguments.
    p.CanShow = [](TCustomForm* F) { return static_cast<TfrmDecoString*>(F)->HasFonts(); };
    return p;
  }
};

}  // namespace

void RegisterDecoStringEditor() { RegisterPropertyEditor<TDODecoStringEditor>(); }
