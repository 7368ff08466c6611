// The style tool bar of the layout window: it shows the first selected
// object's style, or the default style when nothing is selected, and sends
// every change to the selected objects that have the property.
#include "base/interface_base.h"
#include "editor/data_module.h"
#include "editor/layout_window.h"
#include "graphics/fill_style.h"
#include "graphics/text_measure.h"
#include "layout/site/draw_site.h"
#include "layout/site/lo_interfaces.h"
#include "platform/rtl/format.h"

void TfrmLayout::CreateStyleBar() {
  pnlStyle = new TPanel(this);
  pnlStyle->SetName("pnlStyle");
  pnlStyle->SetCaption("");
  pnlStyle->SetBevelOuter(bvNone);
  pnlStyle->SetParent(this);
  pnlStyle->SetAlign(alTop);
  // Placed under the command bar, which must exist by now, so that of two top-aligned bars this
  // one comes second.
  pnlStyle->SetTop(tbCommand->Top() + tbCommand->Height());
  pnlStyle->SetHeight(28);

  int x = 4;
  cmbFontName = new TComboBox(this);
  cmbFontName->SetName("cmbFontName");
  cmbFontName->SetSorted(true);
  cmbFontName->SetDropDownCount(20);
  cmbFontName->SetHint("使用するフォント名を選択するか入力します"_sj);
  cmbFontName->SetShowHint(true);
  cmbFontName->SetParent(pnlStyle);
  cmbFontName->SetBounds(x, 3, 170, 22);
  TStringList fonts;
  GetUsableFontNames(fonts);
  cmbFontName->Items()->Assign(fonts);
  x += 174;
  cmbFontSize = new TComboBox(this);
  cmbFontSize->SetName("cmbFontSize");
  for (const char* size : {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28",
                           "32", "36", "48", "72"})
    cmbFontSize->Items()->Add(size);
  cmbFontSize->SetText("24");
  cmbFontSize->SetHint("使用するフォントのサイズを選択するか入力します"_sj);
  cmbFontSize->SetShowHint(true);
  cmbFontSize->SetParent(pnlStyle);
  cmbFontSize->SetBounds(x, 3, 56, 22);
  x += 62;

  // Places the buttons from left to right; x is captured by reference and moves on by 24 each
  // time. A group number of its own makes a button a toggle, a shared one makes the buttons
  // exclude each other, and 0 makes a plain push button.
  auto button = [this, &x](const char* Name, const AnsiString& Caption, const AnsiString& Hint, int Group,
                           bool AllowAllUp) {
    auto* b = new TSpeedButton(this);
    b->SetName(Name);
    b->SetCaption(Caption);
    b->SetHint(Hint);
    b->SetShowHint(true);
    b->SetFlat(true);
    b->SetGroupIndex(Group);
    b->SetAllowAllUp(AllowAllUp);
    b->SetParent(pnlStyle);
    b->SetBounds(x, 2, 24, 24);
    x += 24;
    return b;
  };
  btnBold = button("btnBold", "B", "文字や数字を強調体にします"_sj, 11, true);
  btnItalic = button("btnItalic", "I", "文字や数字を斜体にします"_sj, 12, true);
  btnUnderline = button("btnUnderline", "U", "文字や数字に下線を付けます"_sj, 13, true);
  btnStrikeOut = button("btnStrikeOut", "S", "文字や数字に打消し線を付けます"_sj, 14, true);
  x += 6;
  // All four share group 20, so at most one is down. A click on the pressed one releases it and
  // leaves none, a case StyleCommand checks for.
  btnLeftAlign = button("btnLeftAlign", "左"_sj, "文字やプロフィール文字を左寄せにします"_sj, 20, true);
  btnCentering = button("btnCentering", "中"_sj, "文字やプロフィール文字をセンタリングします"_sj, 20, true);
  btnRightAlign = button("btnRightAlign", "右"_sj, "文字やプロフィール文字を右寄せにします"_sj, 20, true);
  btnEquality = button("btnEquality", "均"_sj, "文字やプロフィール文字を均等配置にします"_sj, 20, true);
  x += 6;
  btnPenColor = button("btnPenColor", "線"_sj, "文字や線の色を選択します"_sj, 30, true);
  btnBrushColor = button("btnBrushColor", "塗"_sj, "四角や円の塗り色を選択します"_sj, 31, true);
  x += 12;
  btnMagnify = button("btnMagnify", "+", "ラベルを拡大表示します"_sj, 0, false);
  btnReduce = button("btnReduce", "-", "ラベルを縮小表示します"_sj, 0, false);
  btnAutoScale = button("btnAutoScale", "自"_sj, "自動(&A)"_sj, 40, true);
  btnAutoScale->SetWidth(28);

  for (TSpeedButton* b : {btnBold, btnItalic, btnUnderline, btnStrikeOut})
    b->SetOnClick([this](TObject*) { StyleCommand(2); });
  for (TSpeedButton* b : {btnLeftAlign, btnCentering, btnRightAlign, btnEquality})
    b->SetOnClick([this](TObject*) { StyleCommand(3); });
  btnPenColor->SetOnClick([this](TObject*) { DropColorGrid(false); });
  btnBrushColor->SetOnClick([this](TObject*) { DropColorGrid(true); });
  btnMagnify->SetOnClick([this](TObject*) { Magnify(); });
  btnReduce->SetOnClick([this](TObject*) { Reduce(); });
  btnAutoScale->SetOnClick([this](TObject*) {
    if (btnAutoScale->Down())
      SetZoom(0);
    else if (AutoZoom())
      btnAutoScale->SetDown(true);  // released only by choosing a fixed step
  });
  cmbFontName->SetOnChange([this](TObject*) { StyleCommand(0); });
  // Typing fires this at each keystroke, so text that isn't a usable size yet is left alone.
  cmbFontSize->SetOnChange([this](TObject*) {
    int size = 0;
    if (IsToolFontSize(cmbFontSize->Text(), size)) StyleCommand(1);
  });

  // The program's one colour popup; a window of its own only without it.
  ColorGrid = frmColorGrid ? frmColorGrid : new TfrmColorGrid(this);
  // The popup is shared, so this window puts its own handlers on it. The transparent flag counts
  // only in Mode 1; otherwise a plain colour is passed on.
  ColorGrid->OnColorSelected = [this](TObject*) {
    ColorPicked(ColorGrid->GetColor(), ColorGrid->Mode == 1 && ColorGrid->GetTransparent());
  };
  ColorGrid->OnPopupClosed = [this](TObject*) { ColorPopupClosed(); };
}

// Colours come from the fields, since the buttons don't hold them. If no alignment button is down,
// Spec.Align keeps the value the caller gave it.
void TfrmLayout::ReadToolStyle(TStyleToolSpec& Spec) {
  Spec.FontName = cmbFontName->Text();
  Spec.PenColor = PenColor;
  Spec.BrushColor = BrushColor;
  Spec.BrushClear = BrushClear;
  Spec.FontSize = ToolFontSize(cmbFontSize->Text(), 24);
  const TSpeedButton* aligns[] = {btnLeftAlign, btnCentering, btnRightAlign, btnEquality};
  for (int i = 0; i < 4; ++i)
    if (aligns[i]->Down()) Spec.Align = i;
  // Built from nothing, so a button that is up clears its flag in Spec.
  TFontStyles style;
  if (btnBold->Down()) style.Include(fsBold);
  if (btnItalic->Down()) style.Include(fsItalic);
  if (btnUnderline->Down()) style.Include(fsUnderline);
  if (btnStrikeOut->Down()) style.Include(fsStrikeOut);
  Spec.Style = style;
}

void TfrmLayout::ShowToolStyle(const TStyleToolSpec& Spec) {
  // SyncToolToSelection calls this at idle time; overwriting a font box that has the focus would
  // destroy what the user is typing.
  if (!cmbFontName->Focused() && !cmbFontSize->Focused()) {
    if (cmbFontName->Text() != Spec.FontName) cmbFontName->SetText(Spec.FontName);
    const AnsiString size = Format("%d", {Spec.FontSize});
    if (cmbFontSize->Text() != size) cmbFontSize->SetText(size);
  }
  PenColor = Spec.PenColor;
  BrushColor = Spec.BrushColor;
  BrushClear = Spec.BrushClear;
  TSpeedButton* aligns[] = {btnLeftAlign, btnCentering, btnRightAlign, btnEquality};
  // An alignment outside 0..3 matches no button and leaves all four up.
  for (int i = 0; i < 4; ++i) aligns[i]->SetDown(Spec.Align == i);
  btnBold->SetDown(Spec.Style.Contains(fsBold));
  btnItalic->SetDown(Spec.Style.Contains(fsItalic));
  btnUnderline->SetDown(Spec.Style.Contains(fsUnderline));
  btnStrikeOut->SetDown(Spec.Style.Contains(fsStrikeOut));
}

void TfrmLayout::ApplyNewObjectStyle(TDrawObject* Obj) {
  TStyleToolSpec spec;
  ReadToolStyle(spec);
  // The bar's style goes in first as a base, then the first selected object's style is copied over
  // it, so a new object resembles the selection where there is one.
  WriteObjectStyle(spec, Obj);
  TDOList selected;
  SelectedObjects(selected);
  if (selected.Count() > 0) CopyObjectStyle(selected.Items(0), Obj);
  Obj->SetPopupMenu(popupObject);
  IPtr<IDOFaceInfo> face;
  if (QueryObjectInterface(Obj, face)) face->SetFaceInfo(&FaceInfo);
}

void TfrmLayout::SyncToolToSelection() {
  TDOList selected;
  SelectedObjects(selected);
  if (selected.Count() == 0) return;
  TStyleToolSpec spec;
  // The spec starts with what the bar shows, so anything ReadObjectStyle doesn't set for this
  // object stays as it was on screen.
  ReadToolStyle(spec);
  ReadObjectStyle(spec, selected.Items(0));
  ShowToolStyle(spec);
}

void TfrmLayout::UpdateDefaultStyle() {
  TDOList selected;
  SelectedObjects(selected);
  // With a selection the bar shows an object's style, which must not become the default.
  if (selected.Count() == 0) ReadToolStyle(DefaultStyle);
}

// Kind selects the property: 0 font name, 1 font size, 2 font style, 3 alignment, 4 fill colour
// and any other value the frame colour. With nothing selected no object changes and only the
// default style takes the new setting.
void TfrmLayout::StyleCommand(int Kind) {
  // Pending arrow-key moves are recorded first, so that they come before this change in the undo
  // order.
  EndKeyMoveRun();
  TStyleToolSpec spec;
  ReadToolStyle(spec);
  TDOList selected;
  SelectedObjects(selected);
  // The click released the pressed alignment button, so there is no alignment to give to the
  // objects.
  if (Kind == 3 && !btnLeftAlign->Down() && !btnCentering->Down() && !btnRightAlign->Down() &&
      !btnEquality->Down()) {
    UpdateDefaultStyle();
    return;
  }
  RecordChanges(selected, "設定変更"_sj, [&](TDrawObject* o) {
    switch (Kind) {
      case 0:
      case 1:
      case 2: {
        IPtr<IDOFont> font;
        // Returning false keeps objects without a font out of the undo group.
        if (!QueryObjectInterface(o, font) || !font->GetFont()) return false;
        TFont f;
        // Works on a copy of the object's own font, so that objects with different fonts keep
        // everything but the one attribute being set.
        f.Assign(font->GetFont());
        if (Kind == 0) {
          f.SetName(spec.FontName);
          // The character set is set along with the name; keeping the one of the old font could
          // select the wrong glyphs.
          f.SetCharset(static_cast<TFontCharset>(GetFontCharset(spec.FontName)));
        } else if (Kind == 1) {
          f.SetSize(spec.FontSize);
        } else {
          // Replaces the whole set of flags: if the buttons show bold and italic, an object that
          // was underlined ends up bold and italic only.
          f.SetStyle(spec.Style);
        }
        font->SetFont(&f);
        return true;
      }
      case 3: {
        IPtr<IDOAlign> align;
        if (!QueryObjectInterface(o, align)) return false;
        align->SetAlign(spec.Align);
        return true;
      }
      case 4: {
        IPtr<IDOFillColor> fill;
        if (!QueryObjectInterface(o, fill)) return false;
        TColorSpec c;
        // Starting from the old colour spec keeps its other settings; an object without one gets a
        // fresh spec.
        if (TColorSpec* old = fill->GetFillColor()) c.Assign(old);
        c.SetColor(spec.BrushColor);
        fill->SetFillColor(&c);
        fill->SetTransparent(spec.BrushClear);
        return true;
      }
      default: {
        IPtr<IDOFrameColor> frame;
        if (!QueryObjectInterface(o, frame)) return false;
        TColorSpec c;
        if (TColorSpec* old = frame->GetFrameColor()) c.Assign(old);
        c.SetColor(spec.PenColor);
        frame->SetFrameColor(&c);
        return true;
      }
    }
  });
  DrawSite1->Invalidate();
  UpdateDefaultStyle();
}

void TfrmLayout::DropColorGrid(bool Brush) {
  // Remembered until the popup answers: ColorPicked and ColorPopupClosed use it to tell which
  // colour and which button are meant.
  FColorBrushMode = Brush;
  TSpeedButton* button = Brush ? btnBrushColor : btnPenColor;
  button->SetDown(true);
  ColorGrid->SetUseTransparent(Brush ? 1 : 0);
  ColorGrid->SetColor(Brush ? BrushColor : PenColor);
  ColorGrid->SetTransparent(Brush && BrushClear);
  const TPoint at = button->ClientToScreen(Point(0, button->Height()));
  ColorGrid->SetLeft(at.X);
  ColorGrid->SetTop(at.Y);
  ColorGrid->Show();
}

void TfrmLayout::ColorPicked(TColor Color, bool Transparent) {
  if (FColorBrushMode) {
    BrushClear = Transparent;
    // A transparent choice keeps the last solid colour, which the popup offers again next time.
    if (!Transparent) BrushColor = Color;
    btnBrushColor->SetDown(false);
    StyleCommand(4);
  } else {
    PenColor = Color;
    btnPenColor->SetDown(false);
    StyleCommand(5);
  }
}

void TfrmLayout::ColorPopupClosed() { (FColorBrushMode ? btnBrushColor : btnPenColor)->SetDown(false); }
