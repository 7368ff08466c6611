/*
 * Builds the popup of a running print job in code, and turns its close button into a request to
 * stop. The picture comes from the skin's image pack and sits above the progress bar, whose
 * position is left for others to move. A close passes through CloseQuery, which may call the
 * cancel callback but refuses the close itself.
 */
#include "printing/print_progress.h"

#include "base/app_frame.h"
#include "base/controls/form_setup.h"
#include "base/controls/image_pack_controls.h"
#include "graphics/skin_resources.h"
#include "platform/printing/printer.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/range_controls.h"

VN_PUBLISHED(TfrmPrinting) {}

namespace {
constexpr int kPictureW = 320, kPictureH = 120;
}

TfrmPrinting::TfrmPrinting(TComponent* Owner) : TForm(Owner) {
  SetName("frmPrinting");
  SetCaption("印刷中です。少しお待ちください．．．"_sj);
  SetBorderStyle(bsDialog);
  SetBorderIcons({biSystemMenu});
  SetPosition(poMainFormCenter);
  // Leaves 12 pixels at each side, and below the bar too: the bar runs from 142 to 160 in a height
  // of 172.
  SetClientSize(kPictureW + 24, kPictureH + 52);
  FPicture = new TMatrixImagePack(this);
  FPicture->SetName("ipPrinting");
  FPicture->ImageLoader().SetResFile(vn::graphics::skin::ImagesResFile);
  FPicture->ImageLoader().SetResType("RT_BITMAP");
  FPicture->ImageLoader().SetResName(vn::graphics::skin::names::Printing);
  try {
    FPicture->Loaded();
  } catch (const Exception&) {
    // Without the pack file the popup still shows the progress.
  }
  Image1 = new TImage(this);
  Image1->SetName("Image1");
  Image1->SetParent(this);
  Image1->SetBounds(12, 12, kPictureW, kPictureH);
  Image1->SetCenter(true);
  // An empty pack, or one that failed to load, leaves the picture area blank.
  if (FPicture->GetCount() > 0 && !FPicture->IsInvalidIndex(0)) FPicture->GetImage(Image1->Picture(), 0);
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetName("ProgressBar1");
  ProgressBar1->SetParent(this);
  ProgressBar1->SetBounds(12, kPictureH + 22, kPictureW, 18);
  InitializeForm(this);
}

bool TfrmPrinting::CloseQuery() {
  if (AppConfirm("印刷を中断しますか？"_sj) && FOnCancel) FOnCancel();
  return false;
}

void TfrmPrinting::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  if (Printer()->Printing()) Printer()->Abort();
}
