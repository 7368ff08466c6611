#include "layout/text/profile_text.h"
#include "printing/print_fixture.h"

namespace vn::test {

TDrawObject* NewNameText() {
  auto* t = new TLOTextVardelV3;
  t->SetFieldNo(2);
  t->SetBaseText("Nobody");
  t->Font().SetName("ＭＳ ゴシック"_sj);
  t->Font().SetSize(14);
  t->TextColor().SetColor(clBlack);
  t->SetObjectRect(kNameBox);
  return t;
}

}  // namespace vn::test
