/*
 * Creates bound texts by class name and reaches their base text through a plain TDrawObject
 * pointer, casting back on each call.
 */
#include "bound_text_probe.h"

#include "layout/site/designers.h"
#include "layout/text/profile_text.h"

namespace vn::test {

TDrawObject* NewBoundText(int FieldNo, const AnsiString& BaseText) {
  auto* text = dynamic_cast<TLOTextVardelV3*>(DODesignerList().CreateComponent("TLOTextVardelV3"));
  if (!text) return nullptr;
  text->SetFieldNo(FieldNo);
  text->SetBaseText(BaseText);
  return text;
}

AnsiString BoundBaseText(TDrawObject* Text) {
  auto* text = dynamic_cast<TLOTextVardelV3*>(Text);
  // The marker makes a wrong object show up as a readable mismatch in a test.
  return text ? text->BaseText() : AnsiString("(not a bound text)");
}

void SetBoundBaseText(TDrawObject* Text, const AnsiString& Value) {
  if (auto* text = dynamic_cast<TLOTextVardelV3*>(Text)) text->SetBaseText(Value);
}

}  // namespace vn::test
