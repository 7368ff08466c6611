#pragma once
// The paper database: every paper definition the user can choose, with the
// purpose, maker and group lists, the paper-update state, free global texts
// and the extra-record stores, in one compound file worked on in a
// temporary copy and written back by a new file renamed over the old one.
#include <functional>
#include <memory>
#include <vector>

#include "base/compound_storage.h"
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "platform/rtl/date_time.h"

class TPaperUpdate : public TComponent {
  VN_CLASS(TPaperUpdate, TComponent)
 public:
  using TComponent::TComponent;
  void Assign(const TPersistent* Source) override;
  int32_t PPRNo() const { return FPPRNo; }
  void SetPPRNo(int32_t Value) { FPPRNo = Value; }
  TDateTime LastUpdate() const { return FLastUpdate; }
  void SetLastUpdate(TDateTime Value) { FLastUpdate = Value; }

 private:
  int32_t FPPRNo = 0;
  TDateTime FLastUpdate = 0;
};

class TPapers {
 public:
  // A missing file gives an empty database. UseFileCopy belongs to a
  // platform family we do not run on and changes nothing.
  TPapers(const AnsiString& FileName, bool ReadOnly, bool UseFileCopy = false);
  // Saves a changed, writable database; an error there is dropped, so
  // callers that must know call Save first.
  virtual ~TPapers();
  TPapers(const TPapers&) = delete;
  TPapers& operator=(const TPapers&) = delete;

  int GetCount() const { return static_cast<int>(FPapers.size()); }
  // The database's own object, in database order.
  TPaperInfo* GetPaper(int Index) const;
  const AnsiString& GetStreamName(int Index) const;

  virtual void SetOrder(const TStrings& Value);
  virtual void GetGroupNames(TStrings& Strings) const;
  virtual int IndexOfPaper(const AnsiString& PaperName) const;
  virtual void DeletePaper(int Index);
  // Adds Paper, or replaces the paper of the same name; the caller keeps Paper.
  virtual void StorePaper(const TPaperInfo* Paper);

  const TPurposeList& PurposeList() const { return *FPurposeList; }
  void SetPurposeList(const TPurposeList* Value);

  const AnsiString& FileName() const { return FFileName; }
  bool ReadOnly() const { return FReadOnly; }
  bool HasChanged() const;
  void MarkChanged() { FChanged = true; }
  // Writes the whole database to FileName (a new file renamed over the old
  // one) and makes it clean; raises on failure, leaving the old file as it was.
  void Save();

  TRootStorage& Root() const { return *FRoot; }

  // A copy of the database as it is now, in memory and in its storage;
  // RestoreState puts it back after a change that failed.
  struct TState;
  virtual std::shared_ptr<TState> SaveState();
  virtual void RestoreState(const TState& State);

 private:
  struct TEntry {
    AnsiString StreamName;
    std::unique_ptr<TPaperInfo> Paper;
  };
  void SortPapers();
  void WritePurposeList();
  void ReadPapers();
  uint32_t LastNumber() const;

  AnsiString FFileName;
  bool FReadOnly;
  bool FChanged = false;
  std::unique_ptr<TTemporaryStorage> FRoot;
  std::unique_ptr<TDocStorage> FPaperStorage;
  std::vector<TEntry> FPapers;
  std::unique_ptr<TPurposeList> FPurposeList;
};

class TPapersV2 : public TPapers {
 public:
  TPapersV2(const AnsiString& FileName, bool ReadOnly, bool UseFileCopy = false);
  ~TPapersV2() override;

  void DeletePaper(int Index) override;

  const TPaperUpdate& GetUpdateInfo();
  void WriteUpdateInfo(const TPaperUpdate* Info);
  // Live lists: a change rewrites their streams.
  TStringList& GetCompanyList() { return FCompanyList; }
  TStringList& GetGroupList() { return FGroupList; }
  // Strings stays untouched when "GlobalInfo" has no such text.
  void ReadGlobalInfo(const AnsiString& Name, TStrings& Strings);

  // Registers Store under its name (the database owns it) and opens its
  // storage, made when missing.
  void AddExtraInfo(std::unique_ptr<TExtraInfoBase> Store);
  int ExtraInfoCount() const { return static_cast<int>(FExtraInfos.size()); }
  TExtraInfoBase* ExtraInfo(int Index) const { return FExtraInfos.at(static_cast<size_t>(Index)).get(); }
  TExtraInfoBase* FindExtraInfo(const AnsiString& StoreName) const;
  std::unique_ptr<TExtraPaperInfo> GetExtraPaperInfo(const AnsiString& StoreName,
                                                     const AnsiString& PaperName) const;
  void StoreExtraPaperInfo(const AnsiString& StoreName, const TExtraPaperInfo* Info);
  // The three stores the program uses: "ExtraInfos", "PaperImages", "ExtraVardelInfo".
  void AddStandardExtraInfos();

  std::shared_ptr<TState> SaveState() override;
  void RestoreState(const TState& State) override;

 private:
  void WriteList(const AnsiString& Name, const TStrings& List);
  void ReadList(const AnsiString& Name, TStringList& List);
  std::vector<std::unique_ptr<TExtraInfoBase>> FExtraInfos;
  std::unique_ptr<TPaperUpdate> FUpdateInfo;
  TStringList FCompanyList;
  TStringList FGroupList;
};

using TMergeProgress = std::function<void(int Position, int Count)>;
// Merges the system papers of Source (a delivered or chosen paper file) into
// Target with their extra records, the update number, the maker and group
// lists and the global texts. A user paper of Target is never replaced: the
// system paper of its name is left out and its name added to KeptUserPapers.
// When the merge fails, Target is put back as it was and the error raised.
void MergeSystemPapers(TPapersV2& Target, TPapersV2& Source, const TMergeProgress& OnProgress = nullptr,
                       TStrings* KeptUserPapers = nullptr);
