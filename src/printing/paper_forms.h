#pragma once
// The paper forms of the printer the program prints on now, by name and
// size, as the paper dialogs name paper sizes with them. Read once at
// creation; a printer that cannot be asked gives an empty list.
#include <vector>

#include "platform/rtl/ansi_string.h"

struct TPaperFormItem {
  // At most 64 characters.
  AnsiString Name;
  // 0.1 mm, portrait.
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t PaperID = 0;
};

class TPaperForms {
 public:
  // The current printer's forms.
  TPaperForms();
  explicit TPaperForms(std::vector<TPaperFormItem> Items) : FItems(std::move(Items)) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  const TPaperFormItem& Items(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  // The first form of exactly that size; -1 when none.
  int IndexOfSize(int32_t Width, int32_t Height) const;

 private:
  std::vector<TPaperFormItem> FItems;
};
