/*
 * Builds a modal chooser of eight radio buttons beside a notebook of drawn samples, and from it
 * the dialog for lining up objects. A derived constructor hands its texts to Build, which makes
 * the controls and has the derived class draw one sample per page. Showing the form checks the
 * remembered choice; a click writes the new one through a reference to a variable of this unit and
 * turns to its page. OK copies it into the result, which AskAlignChoice passes to its caller.
 */
#include "dialogs/shapes/align_dialog.h"

#include "base/controls/form_setup.h"
#include "dialogs/frame/dialog_build.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/std_controls.h"

using vn::dialogs::Place;

namespace {
constexpr int kAlignHelp = 5013;
constexpr TColor kObjectColor = TColor(0x9C6A3C);  // a muted blue (B,G,R)
constexpr TColor kGuideColor = TColor(0x3030D0);

// Outlives the dialog, which holds a reference to it, and starts each run at 0, the left edge.
int gAlignChoice = 0;
}  // namespace

// --- the frame of both choosers ------------------------------------------------------

VN_PUBLISHED(TfrmChoice) {}

// No controls are made here: Build calls the pure virtual DrawSample, which reaches the derived
// class only once that class's own constructor body runs.
TfrmChoice::TfrmChoice(TComponent* Owner, int& Remembered) : TForm(Owner), FRemembered(Remembered) {}

TfrmChoice::~TfrmChoice() = default;

// An entry's position in Texts is its choice number: it becomes the button's tag, its index in
// Radios and its notebook page, so the order must match the cases of DrawSample.
void TfrmChoice::Build(const AnsiString& Name, const AnsiString& Caption, int HelpContext,
                       const AnsiString& GroupCaption, const AnsiString& GroupHint,
                       const std::array<TChoiceTexts, 8>& Texts) {
  SetName(Name);
  SetCaption(Caption);
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poOwnerFormCenter);
  SetHelpContext(HelpContext);
  SetShowHint(true);
  // Eight rows of 24 plus 34 give a group 226 high; the last button starts at 24 + 7 * 24 = 192
  // and ends at 214, inside the frame.
  constexpr int groupW = 248, sampleW = 172, groupH = 8 * 24 + 34;
  SetClientSize(8 + groupW + 8 + sampleW + 12 + 92 + 8, 8 + groupH + 8);

  gbChoice = Place<TGroupBox>(this, this, "gbChoice", 8, 8, groupW, groupH, GroupCaption);
  gbChoice->SetHint(GroupHint);
  gbSample = Place<TGroupBox>(this, this, "gbSample", 8 + groupW + 8, 8, sampleW, groupH, "サンプル"_sj);
  nbSample = Place<TNotebook>(gbSample, this, "nbSample", 10, 24, sampleW - 20, groupH - 34);
  TStringList pages;
  for (const TChoiceTexts& t : Texts) pages.Add(t.Page);
  // The pages have to exist before the loop below asks for Page(i) to draw on.
  nbSample->SetPages(&pages);
  nbSample->SetColor(TColor(0xF4F4F4));
  for (int i = 0; i < 8; ++i) {
    TRadioButton* rb =
        Place<TRadioButton>(gbChoice, this, Texts[i].Name, 12, 24 + i * 24, groupW - 24, 22, *Texts[i].Caption);
    rb->SetTag(i);
    rb->SetHint(*Texts[i].Hint);
    rb->SetOnClick([this, rb](TObject*) { RadioClick(rb); });
    Radios[i] = rb;
    DrawSample(i, nbSample->Page(i));
  }
  auto buttons = vn::dialogs::PlaceOkCancel(this, 8 + groupW + 8 + sampleW + 12, 16);
  // OK reads the choice first; its result then ends the dialog.
  buttons.Ok->SetOnClick([this](TObject*) { OkClick(); });
  InitializeForm(this);
}

// The shape is owned by Page and freed with it, so callers may drop the returned pointer. With
// Outline set, Color is ignored.
TShape* TfrmChoice::Box(TWinControl* Page, int L, int T, int W, int H, TColor Color, bool Outline) {
  auto* s = new TShape(Page);
  s->SetParent(Page);
  s->SetBounds(L, T, W, H);
  s->SetEnabled(false);
  if (Outline) {
    s->Pen()->SetStyle(psDot);
    s->Pen()->SetColor(clGray);
    s->Brush()->SetStyle(bsClear);
  } else {
    s->Pen()->SetColor(Color);
    s->Brush()->SetColor(Color);
  }
  return s;
}

void TfrmChoice::DoShow() {
  FormShow();
  TForm::DoShow();
}

void TfrmChoice::FormShow() {
  // A remembered value outside 0 to 7 falls back to the first choice. The page is set here as
  // well, so the sample is right even if checking the button raises no click.
  const int choice = FRemembered >= 0 && FRemembered < 8 ? FRemembered : 0;
  Radios[choice]->SetChecked(true);
  nbSample->SetPageIndex(choice);
}

void TfrmChoice::RadioClick(TRadioButton* Button) {
  // An event from a button that is losing its check must not overwrite the choice.
  if (!Button->Checked()) return;
  FRemembered = Button->Tag();
  nbSample->SetPageIndex(Button->Tag());
}

// --- "位置揃え" ---------------------------------------------------------------------------

VN_PUBLISHED(TfrmAlign) {}

TfrmAlign::TfrmAlign(TComponent* Owner) : TfrmChoice(Owner, gAlignChoice) {
  Build("frmAlign", "位置揃え"_sj, kAlignHelp, "位置揃え方法(&A)"_sj, "位置を揃えるための基準を選択します"_sj,
        {{{"rbLeft", "left", &"左端で揃える"_sj, &"それぞれのｵﾌﾞｼﾞｪｸﾄを左端で揃えます"_sj},
          {"rbRight", "right", &"右端で揃える"_sj, &"それぞれのｵﾌﾞｼﾞｪｸﾄを右端で揃えます"_sj},
          {"rbTop", "top", &"上端で揃える"_sj, &"それぞれのｵﾌﾞｼﾞｪｸﾄを上端で揃えます"_sj},
          {"rbBottom", "bottom", &"下端で揃える"_sj, &"それぞれのｵﾌﾞｼﾞｪｸﾄを下端で揃えます"_sj},
          {"rbLeftRightCenter", "leftRightCenter", &"左右中央で揃える"_sj,
           &"上下に並んだｵﾌﾞｼﾞｪｸﾄを中央で揃えます"_sj},
          {"rbTopBottomCenter", "topBottomCenter", &"上下中央で揃える"_sj,
           &"左右に並んだｵﾌﾞｼﾞｪｸﾄを中央で揃えます"_sj},
          {"rbLeftRightMargin", "leftRightMargin", &"左右間隔を均等にする"_sj,
           &"左右に並んだｵﾌﾞｼﾞｪｸﾄを等間隔に配置します"_sj},
          {"rbTopBottomMargin", "topBottomMargin", &"上下間隔を均等にする"_sj,
           &"上下に並んだｵﾌﾞｼﾞｪｸﾄを等間隔に配置します"_sj}}});
}

// FChoice changes only here, so a click followed by Cancel alters the remembered choice but not
// the result.
void TfrmAlign::OkClick() { FChoice = FRemembered; }

void TfrmAlign::DrawSample(int Index, TWinControl* Page) {
  // Three objects of different lengths, lined up as the choice does it; the
  // red line is what they are lined up on.
  const int w = nbSample->Width(), h = nbSample->Height();
  // Build makes the notebook 152 by 192, which gives lengths of 60, 91 and 38 across and 76, 115
  // and 48 down.
  const int lengths[3] = {w * 2 / 5, w * 3 / 5, w / 4};
  const int hl[3] = {h * 2 / 5, h * 3 / 5, h / 4};
  constexpr int thick = 22, m = 14;
  switch (Index) {
    case 0:
    case 1:
    case 4:
      for (int i = 0; i < 3; ++i) {
        // For a width of 152 and a length of 60, left gives 14, right 152 - 14 - 60 = 78 and
        // centre 46; the right edge then falls on 138, where the guide line starts.
        const int l = Index == 0 ? m : Index == 1 ? w - m - lengths[i] : (w - lengths[i]) / 2;
        Box(Page, l, m + 12 + i * (thick + 20), lengths[i], thick, kObjectColor);
      }
      Box(Page, Index == 0 ? m - 2 : Index == 1 ? w - m : w / 2 - 1, 6, 2, h - 12, kGuideColor);
      break;
    case 2:
    case 3:
    case 5:
      for (int i = 0; i < 3; ++i) {
        // The same sum turned on its side: cases 2, 3 and 5 line up tops, bottoms and middles.
        const int t = Index == 2 ? m : Index == 3 ? h - m - hl[i] : (h - hl[i]) / 2;
        Box(Page, m + 6 + i * (thick + 20), t, thick, hl[i], kObjectColor);
      }
      Box(Page, 6, Index == 2 ? m - 2 : Index == 3 ? h - m : h / 2 - 1, w - 12, 2, kGuideColor);
      break;
    case 6: {
      // Equal gaps from left to right.
      const int gap = (w - 2 * m - (20 + 30 + 16)) / 2;
      // At a width of 152 the gap is (152 - 28 - 66) / 2 = 29, so the boxes start at 14, 63 and
      // 122 and the last ends at 138, one margin from the edge. The widths here must agree with
      // the sum in gap.
      const int widths[3] = {20, 30, 16}, tops[3] = {30, 80, 50};
      int l = m;
      for (int i = 0; i < 3; ++i) {
        Box(Page, l, tops[i], widths[i], 40, kObjectColor);
        l += widths[i] + gap;
      }
      break;
    }
    case 7: {
      const int heights[3] = {20, 34, 16}, lefts[3] = {20, 70, 44};
      // At a height of 192 the gap is 94 / 2 = 47 and the tops are 14, 81 and 162.
      const int gap = (h - 2 * m - (20 + 34 + 16)) / 2;
      int t = m;
      for (int i = 0; i < 3; ++i) {
        Box(Page, lefts[i], t, 60, heights[i], kObjectColor);
        t += heights[i] + gap;
      }
      break;
    }
    default: break;
  }
}

// Choice is written only after OK; on false the caller's value stays as it was.
bool AskAlignChoice(const AnsiString& Dialog, int& Choice) {
  if (Dialog != "TfrmAlign") return false;
  std::unique_ptr<TfrmAlign> dialog(new TfrmAlign(Screen->ActiveForm()));
  if (dialog->ShowModal() != mrOk) return false;
  Choice = dialog->Choice();
  return true;
}
