#pragma once
// Small text, file and size helpers the windows and dialogs share.
#include <memory>

#include "platform/gdi/types.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/string_list.h"

// The parts of S between the occurrences of Delimiter (multi-byte safe); an
// empty part between two delimiters is kept, a trailing delimiter adds none.
std::unique_ptr<TStringList> SplitString(const AnsiString& S, char Delimiter);
// Tenths as a decimal: 123 gives "12.3", 120 gives "12", -15 gives "-1.5".
AnsiString TenthsToStr(int Value);
// Format with $(LongMonthA) ... $(ShortMonthC) as the English month names of
// Date (literal text), then the date formatting. Other macros raise EMacroString.
AnsiString FormatDateWithMonthNames(const AnsiString& Format, TDateTime Date);

// Whether a stored content file reference still points into the content
// folder of Path: FileName's folder from its "data" folder on ends Path's
// folder (ignoring case; "\" and "/" alike, since references may come from
// Windows), and that folder holds a file of FileName's name.
bool IsInDataFolder(const AnsiString& FileName, const AnsiString& Path);
// Both coordinates (0.1 mm) differ by at most 20.
bool SameSizeWithin2mm(const TPoint& A, const TPoint& B);
