/*
 * Names the properties under which the tests' layout classes are streamed; the profile GUID
 * travels as text, and the two instance-counting classes add no properties of their own.
 */
#include "label/label_fixture.h"

VN_PUBLISHED(TTestLabelObject) {
  p.Integer("Value", &TTestLabelObject::Value, &TTestLabelObject::Value);
  p.String("Caption", &TTestLabelObject::Caption, &TTestLabelObject::Caption);
  p.String(
      "ProfileGuid", [](const TTestLabelObject& o) { return GUIDToString(o.Profile); },
      [](TTestLabelObject& o, const AnsiString& s) { o.Profile = StringToGUID(s); });
}

VN_PUBLISHED(TOldTestLabelObject) { p.Integer("Value", &TOldTestLabelObject::Value, &TOldTestLabelObject::Value); }

VN_PUBLISHED(TCountedLabelObject) {}
VN_PUBLISHED(TFailingBackImage) {}
