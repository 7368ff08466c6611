#include "editor/about_form.h"

#include <QWidget>
#include <QWindow>

#include "base/app_frame.h"
#include "graphics/pixel_effects.h"
#include "graphics/skin_resources.h"

VN_PUBLISHED(TfrmAbout) {}

void GetCreditsText(TStrings& Lines) {
  Lines.Clear();
  for (const AnsiString& line : {
           "ヴァルデルネスト"_sj,
           AnsiString("Version $(LongVer)"),
           AnsiString(""),
           "企画・デザイン"_sj,
           "ヴァルデルネスト開発チーム"_sj,
           AnsiString(""),
           "プログラム"_sj,
           "ヴァルデルネスト開発チーム"_sj,
           AnsiString(""),
           "用紙データ・テンプレート"_sj,
           "ヴァルデルネスト制作室"_sj,
           AnsiString(""),
           "使用しているライブラリ"_sj,
           AnsiString("Qt"),
           AnsiString("zlib"),
           AnsiString("libjpeg-turbo"),
           AnsiString("libpng"),
           AnsiString("FreeType / HarfBuzz"),
           "IPAフォント"_sj,
           AnsiString(""),
           "ご愛用ありがとうございます"_sj,
       })
    Lines.Add(line);
}

TfrmAbout::TfrmAbout(TComponent* Owner) : TForm(Owner) {
  SetName("frmAbout");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetPosition(poOwnerFormCenter);
  SetKeyPreview(true);

  ipAbout = new TMatrixImagePack(this);
  ipAbout->SetName("ipAbout");
  ipAbout->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  ipAbout->ImageLoader().SetResType("CBM");
  ipAbout->ImageLoader().SetResName(vn::graphics::skin::names::AboutImage);
  try {
    ipAbout->Loaded();
  } catch (const Exception&) {
    // Without its picture the box is an empty frame that still closes.
  }
  Image1 = new TImageEx(this);
  Image1->SetName("Image1");
  Image1->SetParent(this);
  Image1->SetImagePack(ipAbout);
  Image1->SetBounds(0, 0, 404, 249);
  Image1->SetAutoSize(true);
  SetClientSize(Image1->Width(), Image1->Height());

  StaffRoll1 = new TStaffRoll(this);
  StaffRoll1->SetName("StaffRoll1");
  StaffRoll1->SetParent(this);
  StaffRoll1->SetBounds(23, 24, 357, 201);
  StaffRoll1->SetAlignment(taCenter);
  StaffRoll1->Font()->SetColor(clWhite);
  StaffRoll1->Font()->SetStyle({fsBold});
  StaffRoll1->SetVisible(false);
  TStringList credits;
  GetCreditsText(credits);
  StaffRoll1->SetStaffText(credits);

  lblVersion = new TLabel(this);
  lblVersion->SetName("lblVersion");
  lblVersion->SetParent(this);
  lblVersion->SetCaption("$(LongVer)");
  lblVersion->SetTransparent(true);
  lblVersion->SetAlignment(taRightJustify);
  lblVersion->Font()->SetColor(clWhite);
  lblVersion->SetBounds(ClientWidth() - 8 - 160, 4, 160, 16);
  lblVersion->SetVisible(false);

  Timer1 = new TTimer(this);
  Timer1->SetName("Timer1");
  Timer1->SetEnabled(false);
  Timer1->SetInterval(2000);
  Timer1->SetOnTimer([this](TObject*) { Timer1Timer(); });

  auto close = [this](TObject*) { Close(); };
  SetOnClick(close);
  Image1->SetOnClick(close);
  StaffRoll1->SetOnClick(close);
  SetOnKeyDown([this](TObject*, uint16_t& Key, TShiftState) {
    Key = 0;
    Close();
  });
}

void TfrmAbout::StartCredits() {
  FMode = 2;
  Timer1->SetEnabled(true);
}

void TfrmAbout::SetPopupOwner(TCustomForm* Value) {
  if (!Value) return;
  QWidget* box = Handle();
  QWidget* owner = Value->Handle();
  box->winId();
  owner->winId();
  if (box->windowHandle() && owner->windowHandle()) box->windowHandle()->setTransientParent(owner->windowHandle());
}

void TfrmAbout::DoShow() {
  if (!Timer1->Enabled()) {
    ExpandComponentMacros(lblVersion);
    lblVersion->SetVisible(true);
  }
  TForm::DoShow();
}

void TfrmAbout::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // The modeless splash goes by itself; the modal box is freed by its caller.
  if (Action == caHide && !(FormState() & fsModal)) Action = caFree;
}

void TfrmAbout::Darken() {
  for (TPictureEx* picture : {&ipAbout->Image(), &ipAbout->DoubleImage()}) {
    if (picture->Width() <= 0 || picture->Height() <= 0) continue;
    TBitmap source;
    source.Assign(picture->Graphic());
    source.SetPixelFormat(pf24bit);
    TBitmap dest;
    TGREffectBrightnessContrast effect;
    effect.Source = &source;
    effect.Dest = &dest;
    effect.Rect = TRect{0, 0, source.Width(), source.Height()};
    effect.Brightness = -50;
    effect.Contrast = 0;
    effect.Execute();
    // The picture itself first: changing it reloads the double-size one.
    picture->SetGraphic(&dest);
  }
  Image1->Invalidate();
}

void TfrmAbout::Timer1Timer() {
  if (FMode != 2) {
    Timer1->SetEnabled(false);
    Close();
    return;
  }
  if (!FStarted) {
    Darken();
    ExpandComponentMacros(StaffRoll1);
    StaffRoll1->SetVisible(true);
    FStarted = true;
  }
  StaffRoll1->Step();
  Timer1->SetInterval(100);
}
