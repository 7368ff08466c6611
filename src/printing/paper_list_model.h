#pragma once
// A flat snapshot of the paper database for the paper selection dialog:
// one entry per paper with the texts it filters on and shows, and the genre
// under which it is listed. It only reads the database; after the database
// changed, Rebuild before the entries are used again.
#include <memory>
#include <vector>

#include "platform/rtl/string_list.h"

class TPapers;

struct TPaperInfoUI {
  AnsiString PaperName;
  // "その他" when the paper has no maker or category.
  AnsiString Maker;
  AnsiString GroupName;
  AnsiString Purpose;
  // -1: in no genre.
  int32_t Genre = -1;
  int32_t PaperIndex = 0;
  bool IsUserPaper = false;
  AnsiString PaperMemo;
};

class TPapersUI {
 public:
  explicit TPapersUI(TPapers* Papers);
  TPapersUI(const TPapersUI&) = delete;
  TPapersUI& operator=(const TPapersUI&) = delete;

  void Rebuild();
  void SetGenreDefaults(int32_t UserGenre, int32_t SystemGenre);
  void SetGenres(const TStrings& GenreNames, const TStrings& GroupGenres);
  void AssignGenres();
  int32_t GenreOfGroup(const AnsiString& GroupName) const;
  void SetGenreOfNames(const TStrings& Names, int32_t Genre);

  int Count() const { return static_cast<int>(FItems.size()); }
  TPaperInfoUI& Items(int Index) const { return *FItems.at(static_cast<size_t>(Index)); }
  TPapers* Papers() const { return FPapers; }
  int32_t SystemGenre() const { return FSystemGenre; }
  int32_t UserGenre() const { return FUserGenre; }

  // Kind 0 makers, 1 purposes, 2 groups: the database's own list (makers,
  // groups) first, then each entry's value it lacks, in entry order.
  void GetDistinctValues(TStrings& List, const AnsiString& Head, int Kind, const AnsiString& Tail) const;
  void GetMakers(TStrings& List, const AnsiString& Head, const AnsiString& Tail) const;
  void GetMakersOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre, const AnsiString& Tail) const;
  void GetGroupsOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre, const AnsiString& Tail) const;

  // The strings Order holds first, in its order; the rest as they were.
  static void OrderLike(const TStrings& Order, TStrings& Strings);
  static void AddHeadAndTail(TStrings& Strings, const AnsiString& Head, const AnsiString& Tail);
  static AnsiString OtherIfEmpty(const AnsiString& S);

 private:
  void Build();
  void ValuesOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre, int Kind,
                     const AnsiString& Tail) const;

  std::vector<std::unique_ptr<TPaperInfoUI>> FItems;
  int32_t FSystemGenre = -1;
  int32_t FUserGenre = 2147483647;
  TPapers* FPapers;
  TStringList FGenreNames;
  TStringList FGroupGenres;
};
