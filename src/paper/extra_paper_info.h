#pragma once
// Extra records of a paper, keyed by its name: maker and category, the
// pictures printed on the sheet per label position, and the card-paper
// record; the stores that keep them in the paper database; and the
// front/back paper helpers.
#include <functional>
#include <memory>
#include <vector>

#include "base/compound_storage.h"
#include "layout/site/draw_objects.h"
#include "paper/paper_info.h"
#include "platform/classes/filer.h"

class TPapersV2;

class TExtraPaperInfo : public TComponent {
  VN_CLASS(TExtraPaperInfo, TComponent)
 public:
  using TComponent::TComponent;

  const AnsiString& PaperName() const { return FPaperName; }
  void SetPaperName(const AnsiString& Value) { FPaperName = Value; }

  // An empty record is never stored.
  virtual bool IsEmpty() const = 0;
  // Both records stream byte for byte alike.
  virtual bool SameAs(const TExtraPaperInfo* Other) const;

  void Assign(const TPersistent* Source) override;
  // A new record of the same class with the same content.
  std::unique_ptr<TExtraPaperInfo> Clone() const;

 private:
  AnsiString FPaperName;
};

class TExPaperInfo : public TExtraPaperInfo {
  VN_CLASS(TExPaperInfo, TExtraPaperInfo)
 public:
  using TExtraPaperInfo::TExtraPaperInfo;

  const AnsiString& Purpose() const { return FPurpose; }
  void SetPurpose(const AnsiString& Value) { FPurpose = Value; }
  const AnsiString& Company() const { return FCompany; }
  void SetCompany(const AnsiString& Value) { FCompany = Value; }
  int32_t RoundSize() const { return FRoundSize; }
  void SetRoundSize(int32_t Value) { FRoundSize = Value; }

  bool IsEmpty() const override;
  void Assign(const TPersistent* Source) override;
  void Clear();

 private:
  AnsiString FPurpose;
  AnsiString FCompany;
  int32_t FRoundSize = 0;
};

// The paper images of one label position: a draw-object list in its stream
// form (Int32 object count, then one component stream per object).
class TPaperImageList {
 public:
  TPaperImageList();
  // Raises EReadError unless Data starts with a plausible object count.
  explicit TPaperImageList(AnsiString Data);
  const AnsiString& Data() const { return FData; }
  int32_t ObjectCount() const;

 private:
  AnsiString FData;
};

class TImagePaperInfo : public TExtraPaperInfo {
  VN_CLASS(TImagePaperInfo, TExtraPaperInfo)
 public:
  explicit TImagePaperInfo(TComponent* AOwner = nullptr) : TExtraPaperInfo(AOwner) {}
  ~TImagePaperInfo() override;

  bool SeparatelyDesign() const { return FSeparatelyDesign; }
  void SetSeparatelyDesign(bool Value) { FSeparatelyDesign = Value; }
  int32_t LabelCount() const { return FLabelCount; }
  void SetLabelCount(int32_t Value) { FLabelCount = Value; }

  bool IsEmpty() const override;
  bool SameAs(const TExtraPaperInfo* Other) const override;
  void Assign(const TPersistent* Source) override;

  void Clear();
  int ImageListCount() const { return static_cast<int>(FImages.size()); }
  // The list a label position uses (position 0 without SeparatelyDesign);
  // null when the record has none.
  const TPaperImageList* GetImageData(int Index) const;
  // Adds empty lists up to Index and replaces list Index.
  void SetImageData(int Index, TPaperImageList List);

  // The objects of a label position as above. GetImages hands out the
  // record's own objects (List must not free them), CopyImages new copies
  // the caller owns; both free what List held first.
  void GetImages(int Index, TDOList& List) const;
  void CopyImages(int Index, TDOList& List) const;
  // The record takes the objects of List over; List is left empty.
  void SetImages(int Index, TDOList& List);
  // Every stream of Storage but "ImageInfo", in name order, one list each.
  void LoadImages(TDocStorage& Storage);
  // Replaces the streams of Storage but "ImageInfo" by "$%.8X" of 1, 2, ...
  void SaveImages(TDocStorage& Storage) const;

 private:
  void DropObjects();
  // Frees the objects of List that are not the record's own, then clears it.
  void ReleaseList(TDOList& List) const;
  bool FSeparatelyDesign = true;
  int32_t FLabelCount = 0;
  std::vector<TPaperImageList> FImages;
  // Objects made from FImages on demand (or handed over), per list.
  mutable std::vector<TDOList> FObjects;
};

class TExVardelInfo : public TExtraPaperInfo {
  VN_CLASS(TExVardelInfo, TExtraPaperInfo)
 public:
  using TExtraPaperInfo::TExtraPaperInfo;

  const AnsiString& FrontPaper() const { return FFrontPaper; }
  void SetFrontPaper(const AnsiString& Value) { FFrontPaper = Value; }
  const AnsiString& BackPaper() const { return FBackPaper; }
  void SetBackPaper(const AnsiString& Value) { FBackPaper = Value; }
  const AnsiString& PaperMemo() const { return FPaperMemo; }
  void SetPaperMemo(const AnsiString& Value) { FPaperMemo = Value; }
  bool FullPaint() const { return FFullPaint; }
  void SetFullPaint(bool Value) { FFullPaint = Value; }
  bool RollPaper() const { return FRollPaper; }
  void SetRollPaper(bool Value) { FRollPaper = Value; }

  bool IsEmpty() const override;
  void Assign(const TPersistent* Source) override;
  void Clear();

 private:
  AnsiString FFrontPaper;
  AnsiString FBackPaper;
  AnsiString FPaperMemo;
  bool FFullPaint = false;
  bool FRollPaper = false;
};

// One record as a component stream, and back (EReadError for a stream that
// holds no extra record).
void WriteExtraPaperInfo(TStream& Stream, const TExtraPaperInfo& Info);
std::unique_ptr<TExtraPaperInfo> ReadExtraPaperInfo(TStream& Stream);

class TExtraInfoBase {
 public:
  explicit TExtraInfoBase(const AnsiString& Name) : FName(Name) {}
  virtual ~TExtraInfoBase() = default;
  TExtraInfoBase(const TExtraInfoBase&) = delete;
  TExtraInfoBase& operator=(const TExtraInfoBase&) = delete;

  const AnsiString& Name() const { return FName; }

  virtual void Open(std::unique_ptr<TDocStorage> Storage) = 0;
  // Lets go of the storage, as before the root's content is replaced; Open
  // makes the store usable again.
  void Close() { FStorage.reset(); }
  virtual void DeleteInfo(const AnsiString& PaperName) = 0;
  virtual void StoreInfo(const TExtraPaperInfo* Info) = 0;
  // A new copy, null when the paper has no record.
  virtual std::unique_ptr<TExtraPaperInfo> FindInfo(const AnsiString& PaperName) = 0;
  virtual std::unique_ptr<TExtraPaperInfo> GetInfo(int Index) = 0;
  virtual int GetCount() const = 0;

 protected:
  TDocStorage& Storage() const;
  std::unique_ptr<TDocStorage> FStorage;

 private:
  AnsiString FName;
};

// One stream per record, with a cache sorted by paper name that always holds
// the records of the first names of the list.
class TExInfoBase : public TExtraInfoBase {
 public:
  using TExtraInfoBase::TExtraInfoBase;

  void Open(std::unique_ptr<TDocStorage> Storage) override;
  void DeleteInfo(const AnsiString& PaperName) override;
  void StoreInfo(const TExtraPaperInfo* Info) override;
  std::unique_ptr<TExtraPaperInfo> FindInfo(const AnsiString& PaperName) override;
  std::unique_ptr<TExtraPaperInfo> GetInfo(int Index) override;
  int GetCount() const override { return static_cast<int>(FNames.size()); }
  const std::vector<AnsiString>& StreamNames() const { return FNames; }

 private:
  struct TCached {
    AnsiString PaperName;
    AnsiString StreamName;
    std::unique_ptr<TExtraPaperInfo> Info;
  };
  // Index into FCache, -1 when the paper has no record.
  int Find(const AnsiString& PaperName);
  int CacheIndex(const AnsiString& PaperName, bool& Found) const;
  std::vector<AnsiString> FNames;
  std::vector<TCached> FCache;
};

// One sub-storage per record: "ImageInfo" and the image lists.
class TImageInfoBase : public TExtraInfoBase {
 public:
  using TExtraInfoBase::TExtraInfoBase;

  void Open(std::unique_ptr<TDocStorage> Storage) override;
  void DeleteInfo(const AnsiString& PaperName) override;
  void StoreInfo(const TExtraPaperInfo* Info) override;
  std::unique_ptr<TExtraPaperInfo> FindInfo(const AnsiString& PaperName) override;
  std::unique_ptr<TExtraPaperInfo> GetInfo(int Index) override;
  int GetCount() const override { return static_cast<int>(FNames.size()); }
  const std::vector<AnsiString>& StorageNames() const { return FNames; }

 private:
  int Find(const AnsiString& PaperName);
  std::unique_ptr<TExtraPaperInfo> Read(int Index, bool WithImages);
  std::vector<AnsiString> FNames;
};

// Paper images made from the label objects of a document: Info is cleared,
// takes SeparatelyDesign and LabelCount, and gets the objects of position 0
// (and with SeparatelyDesign of every further position below LabelCount),
// each put on layer -50 with the default cursor, neither selectable nor
// enabled. ReadLabelObjects fills a list with new objects of a position.
void MakePaperImages(TImagePaperInfo& Info, bool SeparatelyDesign, int LabelCount,
                     const std::function<void(int Position, TDOList& List)>& ReadLabelObjects);

// Paper images from a document file (the paper management dialog). The
// document model lives above this module: it installs the reader, which
// loads the document and hands its labels to MakePaperImages. Without a
// reader the call raises.
using TPaperImagesFromDocument = std::function<void(const AnsiString& FileName, TImagePaperInfo& Info)>;
void SetPaperImagesFromDocument(TPaperImagesFromDocument Reader);
void LoadPaperImagesFromDocument(const AnsiString& FileName, TImagePaperInfo* Info);

// Makers: the database's list, then each paper's "ExtraInfos" maker (or
// "その他" for a paper without one); purposes: the papers' categories.
void GetCompaniesAndPurposes(TPapersV2& Papers, TStrings& Companies, TStrings& Purposes);
// Mirrors the face layout left to right as the sheet is seen now.
void MirrorPaper(TPaperInfo* Paper);
// The other side of a two-sided card from the installed paper database:
// outputs stay as they were when the database has no such paper.
void GetSidePaper(std::unique_ptr<TPaperInfo>& Paper, std::unique_ptr<TExPaperInfo>& ExPaperInfo,
                  std::unique_ptr<TImagePaperInfo>& ImagePaperInfo, std::unique_ptr<TExVardelInfo>& ExVardelInfo,
                  const TPaperInfo* Source, bool IsBack);

namespace vn::paper {
// The paper database the program keeps open (installed by the start-up; the
// caller keeps ownership and clears it before freeing it).
void SetPaperDatabase(TPapersV2* Papers);
TPapersV2* PaperDatabase();
// "$%.8X" of Number, and the number of such a name (0 when it is none).
AnsiString NumberedName(uint32_t Number);
// The rest of a stream (EReadError past 2 GB).
AnsiString ReadAll(TStream& s);
// A component stream holding a T (EReadError for any other class).
template <class T>
std::unique_ptr<T> ReadTyped(TStream& s, const char* what) {
  std::unique_ptr<TComponent> read(ReadComponentFromStream(s, nullptr));
  auto* typed = dynamic_cast<T*>(read.get());
  if (!typed) throw EReadError(AnsiString("Not a ") + what + ": " + (read ? read->ClassName() : AnsiString()));
  read.release();
  return std::unique_ptr<T>(typed);
}
uint32_t NameNumber(const AnsiString& Name);
}  // namespace vn::paper
