#pragma once
// The history of the fills used last: a compound file in the user's
// preference folder holding the entry names, each fill as a component
// resource and a 48 x 48 preview. The file is open only during one
// operation, so several panels share it; it is written beside the old one
// and renamed over it.
#include <memory>

#include "graphics/fill_style.h"
#include "graphics/picture_ex.h"
#include "platform/classes/component.h"

// The component a history entry stores: its one published property is the fill.
class TColorSpecWrapper : public TComponent {
  VN_CLASS(TColorSpecWrapper, TComponent)
 public:
  explicit TColorSpecWrapper(TComponent* Owner = nullptr);
  ~TColorSpecWrapper() override;
  TColorSpec& ColorSpec() const { return *FColorSpec; }
  void SetColorSpec(const TColorSpec* Value) { FColorSpec->Assign(Value); }

 private:
  std::unique_ptr<TColorSpec> FColorSpec;
};

// The entry's fill stream: a "TCOLORSPECWRAPPER" component resource.
void WriteColorSpecEntry(TStream& Stream, const TColorSpec& Spec);
void ReadColorSpecEntry(TStream& Stream, TColorSpec& Spec);
// The 48 x 48 PNG preview of Spec.
void MakeHistoryPreview(const TColorSpec& Spec, TPictureEx& Picture);
// The decimal 64-bit name of an entry. It covers every byte of the fill
// (without its picture) and of its preview.
AnsiString HistoryEntryName(const TColorSpec& Spec);

class TColorSpecHistory : public TComponent {
  VN_CLASS(TColorSpecHistory, TComponent)
 public:
  explicit TColorSpecHistory(TComponent* Owner = nullptr);
  ~TColorSpecHistory() override;
  const AnsiString& Filename() const { return FFilename; }
  void SetFilename(const AnsiString& Value) { FFilename = Value; }
  int Limit() const { return FLimit; }
  void SetLimit(int Value) { FLimit = Value; }

  // Puts Spec first: a new entry, or the equal one already kept moved to
  // the front. Entries past Limit go.
  void Add(const TColorSpec* Spec);
  void Load(int Index, TColorSpec* Spec);
  // Empty when the entry or the file cannot be read.
  void GetPreview(int Index, TPictureEx* Picture);
  // 0 when the file is missing or unreadable.
  int GetCount();
  void Delete(int Index);
  void Clear();
  bool FileExists() const;

 private:
  AnsiString FFilename;
  int FLimit = 10;
};
