#pragma once
// The template placeholder: a rectangle that, once inserted and its dialog
// confirmed, is replaced by a profile-bound object filled from the current
// document's profile. Placeholders exist only during insertion and are
// never stored.
#include <functional>
#include <memory>

#include "layout/objects/rect_objects.h"
#include "platform/gdi/graphics_objects.h"

class TLOProfileQR;
class TProfileInfo2;

enum TInsertionKind { ikString, ikPhoto, ikMark, ikQRDocomo, ikQRVodafone, ikQRUrlDocomo, ikQRURLVodafone };
extern const TEnumInfo TInsertionKindInfo;

class TLOInsertionCreator : public TLORect, public IDOAlign, public IDOFont {
  VN_CLASS(TLOInsertionCreator, TLORect)
 public:
  explicit TLOInsertionCreator(TComponent* AOwner = nullptr);
  ~TLOInsertionCreator() override;
  VN_DRAW_OBJECT_IUNKNOWN(TLabelObject)

  TInsertionKind InsertionKind() const { return FInsertionKind; }
  void SetInsertionKind(TInsertionKind Value) { FInsertionKind = Value; }
  // The profile field a field text shows.
  int32_t FieldNumber() const { return FFieldNumber; }
  void SetFieldNumber(int32_t Value) { FFieldNumber = Value; }
  TFont& Font() const { return *FFont; }

  int GetAlign() override { return FAlign; }
  void SetAlign(int Value) override { FAlign = Value; }
  TFont* GetFont() override { return FFont.get(); }
  void SetFont(TFont* Value) override {
    if (Value) FFont->Assign(Value);
  }

  // The object this placeholder stands for, new and unowned, with the
  // placeholder's look; null for a kind that has none.
  TLabelObject* Expand();
  // The contact texts (name, reading, telephones, mails), and the URL title
  // and URL, of QR from the document's profile by their field numbers; a
  // negative number, or one the record lacks, leaves its text alone.
  static void FillQRContact(TLOProfileQR* QR);
  static void FillQRUrl(TLOProfileQR* QR);
  // The placeholder's fill, frame, font and alignment, as far as New takes them.
  void ApplyStyle(TLabelObject* New);

 protected:
  bool GetInterface(const GUID& iid, void** obj) override;
  // The kind, field, alignment and font too, so that copies and undo keep them.
  void AssignTo(TPersistent* Dest) const override;

 private:
  TInsertionKind FInsertionKind = ikString;
  int32_t FFieldNumber = 0;
  int32_t FAlign = 0;
  std::unique_ptr<TFont> FFont;
};

// The profile of the document the main window holds; null when none.
std::function<const TProfileInfo2*()>& CurrentDocumentProfile();
