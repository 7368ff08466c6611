/*
 * Turns the database into entries and derives the lists of makers, purposes and groups from them.
 * Build gives each entry a first genre from the defaults, and AssignGenres replaces it once
 * SetGenres has supplied the names and the group mapping. SetGenreDefaults only stores its values,
 * so they reach existing entries at the next AssignGenres. SetGenreOfNames overrides single
 * entries and has to come last, because SetGenres and Rebuild assign all genres anew. Rebuild also
 * destroys the old entries, and with them the references Items gave out.
 */
#include "printing/paper_list_model.h"

#include "paper/papers.h"

namespace {

const AnsiString& KindValue(const TPaperInfoUI& Item, int Kind) {
  return Kind == 0 ? Item.Maker : Kind == 1 ? Item.Purpose : Item.GroupName;
}

}  // namespace

TPapersUI::TPapersUI(TPapers* Papers) : FPapers(Papers) { Build(); }

void TPapersUI::Build() {
  // Only this database class is asked for the extra records; with another one, maker and purpose
  // become "その他" and the memo stays empty.
  auto* v2 = dynamic_cast<TPapersV2*>(FPapers);
  for (int i = 0; i < FPapers->GetCount(); ++i) {
    const TPaperInfo* paper = FPapers->GetPaper(i);
    auto item = std::make_unique<TPaperInfoUI>();
    item->PaperIndex = i;
    item->PaperName = paper->PaperName();
    item->GroupName = paper->GroupName();
    item->IsUserPaper = !paper->ReadOnly();
    item->Genre = item->IsUserPaper ? FUserGenre : FSystemGenre;
    if (v2) {
      auto ex = v2->GetExtraPaperInfo("ExtraInfos", item->PaperName);
      if (auto* e = dynamic_cast<TExPaperInfo*>(ex.get())) {
        item->Maker = e->Company();
        item->Purpose = e->Purpose();
      }
      auto vardel = v2->GetExtraPaperInfo("ExtraVardelInfo", item->PaperName);
      if (auto* v = dynamic_cast<TExVardelInfo*>(vardel.get())) item->PaperMemo = v->PaperMemo();
    }
    // Done after the lookup, so a missing record and a record with an empty text end up alike.
    item->Maker = OtherIfEmpty(item->Maker);
    item->Purpose = OtherIfEmpty(item->Purpose);
    FItems.push_back(std::move(item));
  }
}

void TPapersUI::Rebuild() {
  FItems.clear();
  Build();
  AssignGenres();
}

void TPapersUI::SetGenreDefaults(int32_t UserGenre, int32_t SystemGenre) {
  FUserGenre = UserGenre;
  FSystemGenre = SystemGenre;
}

void TPapersUI::SetGenres(const TStrings& GenreNames, const TStrings& GroupGenres) {
  FGenreNames.Assign(GenreNames);
  FGroupGenres.Assign(GroupGenres);
  AssignGenres();
}

void TPapersUI::AssignGenres() {
  for (auto& item : FItems) item->Genre = item->IsUserPaper ? FUserGenre : GenreOfGroup(item->GroupName);
}

// A genre is a position in FGenreNames, reached through the group's genre name: with "A=Shop" in
// the mapping and the names "Home", "Shop", group A gets 1. An unmapped group or an unknown genre
// name falls back to the system genre.
int32_t TPapersUI::GenreOfGroup(const AnsiString& GroupName) const {
  if (FGroupGenres.IndexOfName(GroupName) < 0) return FSystemGenre;
  const int genre = FGenreNames.IndexOf(FGroupGenres.Values(GroupName));
  return genre < 0 ? FSystemGenre : genre;
}

void TPapersUI::SetGenreOfNames(const TStrings& Names, int32_t Genre) {
  for (auto& item : FItems)
    if (Names.IndexOf(item->PaperName) >= 0) item->Genre = Genre;
}

void TPapersUI::GetDistinctValues(TStrings& List, const AnsiString& Head, int Kind, const AnsiString& Tail) const {
  List.Clear();
  if (auto* v2 = dynamic_cast<TPapersV2*>(FPapers)) {
    // Purposes have no such list to start from, so kind 1 takes its values from the entries alone.
    if (Kind == 0) List.Assign(v2->GetCompanyList());
    if (Kind == 2) List.Assign(v2->GetGroupList());
  }
  for (const auto& item : FItems)
    if (List.IndexOf(KindValue(*item, Kind)) < 0) List.Add(KindValue(*item, Kind));
  AddHeadAndTail(List, Head, Tail);
}

void TPapersUI::GetMakers(TStrings& List, const AnsiString& Head, const AnsiString& Tail) const {
  GetDistinctValues(List, Head, 0, Tail);
}

void TPapersUI::ValuesOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre, int Kind,
                              const AnsiString& Tail) const {
  Strings.Clear();
  for (const auto& item : FItems)
    if (item->Genre == Genre && Strings.IndexOf(KindValue(*item, Kind)) < 0) Strings.Add(KindValue(*item, Kind));
  TStringList order;
  // The full list serves only as a sort order, so values appear in the same sequence in every
  // genre. Head and tail stay empty here and are added after the sorting.
  GetDistinctValues(order, "", Kind, "");
  OrderLike(order, Strings);
  AddHeadAndTail(Strings, Head, Tail);
}

void TPapersUI::GetMakersOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre,
                                 const AnsiString& Tail) const {
  ValuesOfGenre(Strings, Head, Genre, 0, Tail);
}

void TPapersUI::GetGroupsOfGenre(TStrings& Strings, const AnsiString& Head, int32_t Genre,
                                 const AnsiString& Tail) const {
  ValuesOfGenre(Strings, Head, Genre, 2, Tail);
}

// Each match moves out of the copy, which leaves just the strings Order lacks: Order B, C, A and
// Strings A, X, B give B, A, X.
void TPapersUI::OrderLike(const TStrings& Order, TStrings& Strings) {
  TStringList rest;
  rest.Assign(Strings);
  Strings.Clear();
  for (int i = 0; i < Order.Count(); ++i) {
    const int at = rest.IndexOf(Order[i]);
    if (at < 0) continue;
    Strings.Add(rest[at]);
    rest.Delete(at);
  }
  Strings.AddStrings(rest);
}

void TPapersUI::AddHeadAndTail(TStrings& Strings, const AnsiString& Head, const AnsiString& Tail) {
  if (!Head.empty()) Strings.Insert(0, Head);
  if (Tail.empty()) return;
  // A tail already in the list is moved, not added twice: A, "その他", B with the tail "その他" becomes
  // A, B, "その他".
  const int at = Strings.IndexOf(Tail);
  if (at >= 0)
    Strings.Move(at, Strings.Count() - 1);
  else
    Strings.Add(Tail);
}

AnsiString TPapersUI::OtherIfEmpty(const AnsiString& S) { return S.empty() ? "その他"_sj : S; }
