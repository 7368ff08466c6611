#pragma once
// Reordering, searching and replacing over the whole profile database, as
// the registration dialog's sort, search and replace commands run them.
#include "layout/profiles/profile_db.h"

// The key a profile sorts by: upper case, half-width turned full-width,
// hiragana turned katakana, so that the kinds of one reading sort together.
AnsiString ProfileSortKey(const AnsiString& Value);
// Sorts every record by field FieldNo in the locale's order as one action;
// records with equal keys keep their order.
void SortProfilesByField(TProfileDB2& DB, int FieldNo, bool Descending);

// Field number that stands for every visible field (not field 0, not the
// hidden pager fields).
constexpr int kSearchAllFields = -1;
// True when Value equals Text or holds it at a character boundary.
bool ProfileValueMatches(const AnsiString& Value, const AnsiString& Text);
// The index of the next record after Start (towards the last one when Down)
// whose field (or any visible field) matches Text; outside 0 .. count - 1
// when none does. Reads no pictures and changes nothing.
int SearchProfile(TProfileDB2& DB, int Start, int FieldNo, const AnsiString& Text, bool Down);
// Replaces Search by Replace in field FieldNo of every record, as one action:
// an equal value is replaced whole, otherwise every occurrence (case kept
// apart); an empty Search replaces empty values only. The number of records
// changed.
int ReplaceProfiles(TProfileDB2& DB, int FieldNo, const AnsiString& Search, const AnsiString& Replace);
