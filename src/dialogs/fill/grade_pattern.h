#pragma once
// The sample gradations: a thumbnail list of colour sequences from which
// the gradation pages take their colours.
#include "graphics/fill_style.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/containers.h"
#include "platform/vcl/ext_controls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/grids.h"

// The lines of the table: 2 to 7 colours each, "$00BBGGRR" separated by ",".
const TStrings& GradePatternTable();
// The colours of one line; false (and nothing) for a line that is not 2 to
// 7 readable colours.
bool ParseGradePattern(const AnsiString& Line, TColorArray& Colors);

class TfrmGradePattern2001 : public TForm {
  VN_CLASS(TfrmGradePattern2001, TForm)
 public:
  explicit TfrmGradePattern2001(TComponent* Owner);
  ~TfrmGradePattern2001() override;
  // The fill whose kind, angle and repetition the thumbnails take.
  void SetColorSpec(const TColorSpec* Spec) { FSpec->Assign(Spec); }
  int ThumbnailSize() const { return FThumb; }
  void SetThumbnailSize(int Value);
  int Selected() const { return FSelected; }
  void SetSelected(int Index);
  // Draws pattern Index at the thumbnail size.
  void PaintPattern(int Index, TBitmap& Bitmap);
  // The chosen line's colours (after OK).
  const TColorArray& Result() const { return FResult; }
  void Confirm();

  TPanel* frmpnlBrowser = nullptr;
  TDrawGrid* Browser = nullptr;
  TRadioGroup* rgSize = nullptr;
  TBitBtn* btnOK = nullptr;
  TBitBtn* btnCancel = nullptr;
  TBitBtn* btnHelp = nullptr;

 protected:
  void Resize() override;

 private:
  void Relayout();
  std::unique_ptr<TColorSpec> FSpec;
  int FThumb = 100, FSelected = -1;
  TColorArray FResult;
};

// Shows the dialog on a copy of Spec; true with Colors set on OK.
bool RunGradePatternDialog(TComponent* Owner, const TColorSpec& Spec, TColorArray& Colors);
