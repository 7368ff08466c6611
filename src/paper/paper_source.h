#pragma once
// The text form in which the shipped papers are written (data/papers/), and
// how it becomes a paper database.
//
// UTF-8 lines of "key: value"; "#" starts a comment. "paper: NAME" starts a
// paper; the keys after it describe it. Lengths are in 0.1 mm.
//   group, maker, category        the paper's group, maker and category
//   size: W H                     the sheet, portrait
//   grid: COLUMNS ROWS            a matrix paper of equal faces ...
//   face: W H                     ... of this size,
//   offset: LEFT TOP              ... the first at this corner,
//   gap: X Y                      ... with these gaps between columns and rows
//   item: LEFT TOP W H            one face of a free paper (no grid)
// Face attributes, for the whole grid or for the last item:
//   shape: rect|doughnut|ellipse|roundrect|rectcd|barrelcd   (default rect)
//   purpose: ID   bleed: N   round: N   hole: W H [barrel]
#include <memory>
#include <vector>

#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"

class TPapersV2;

struct TPaperSource {
  std::vector<std::unique_ptr<TPaperInfo>> Papers;
  // One per paper, same order: maker and category.
  std::vector<std::unique_ptr<TExPaperInfo>> Extras;

  // Appends the papers of Text; errors name Origin and the line.
  void Parse(const std::string& Text, const AnsiString& Origin);
  void ParseFile(const AnsiString& FileName);
  // The paper of that name, null when none.
  const TPaperInfo* Find(const AnsiString& PaperName) const;
};

// Stores every paper as a system paper with its record, the purpose list, and
// the makers and groups in the order they first appear.
void StorePaperSource(const TPaperSource& Source, TPapersV2& Papers);

namespace vn::paper {
// Copies the shipped database to the working one unless that exists; true
// when it copied. The copy is written beside the target and renamed.
bool InstallPaperDatabase(const AnsiString& Shipped, const AnsiString& Working);
}  // namespace vn::paper
