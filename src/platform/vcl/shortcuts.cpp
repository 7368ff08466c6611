/*
 * Packs a key and its modifiers into one number and converts that number to and from key messages
 * and text. Both text directions rest on KeyText, so a key without a name there has no text form
 * and cannot be parsed.
 */
#include "platform/vcl/shortcuts.h"

#include "platform/rtl/str_utils.h"

namespace {
struct KeyName {
  uint16_t Key;
  const char* Name;
};
const KeyName kNames[] = {
    {VK_BACK, "BkSp"},  {VK_TAB, "Tab"},        {VK_ESCAPE, "Esc"},     {VK_RETURN, "Enter"}, {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"}, {VK_NEXT, "PgDn"},      {VK_END, "End"},        {VK_HOME, "Home"},    {VK_LEFT, "Left"},
    {VK_UP, "Up"},      {VK_RIGHT, "Right"},    {VK_DOWN, "Down"},      {VK_INSERT, "Ins"},   {VK_DELETE, "Del"},
    {VK_ADD, "Num +"},  {VK_SUBTRACT, "Num -"}, {VK_MULTIPLY, "Num *"}, {VK_DIVIDE, "Num /"},
};

AnsiString KeyText(uint16_t key) {
  for (const KeyName& k : kNames)
    if (k.Key == key) return k.Name;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return AnsiString(1, char(key));
  if (key >= VK_F1 && key <= VK_F12) return "F" + std::to_string(key - VK_F1 + 1);
  return AnsiString();
}
}  // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) {
  // A larger key would spill into the bits above the low byte, where the modifiers live, so it
  // yields no shortcut.
  if (Key > 0xFF) return 0;
  TShortCut sc = Key;
  if (Shift.Contains(ssShift)) sc |= scShift;
  if (Shift.Contains(ssCtrl)) sc |= scCtrl;
  if (Shift.Contains(ssAlt)) sc |= scAlt;
  return sc;
}

void ShortCutToKey(TShortCut sc, uint16_t& Key, TShiftState& Shift) {
  Key = sc & 0xFF;
  Shift = {};
  if (sc & scShift) Shift.Include(ssShift);
  if (sc & scCtrl) Shift.Include(ssCtrl);
  if (sc & scAlt) Shift.Include(ssAlt);
}

TShortCut ShortCutFromMessage(const TWMKey& Msg) {
  TShiftState s = Msg.Shift;
  // Alt may be reported only in the message data, so that bit counts as well as the shift state.
  if (Msg.KeyData & 0x20000000) s.Include(ssAlt);
  return ShortCut(Msg.CharCode, s);
}

TWMKey KeyMessageOf(TShortCut sc) {
  TWMKey m;
  ShortCutToKey(sc, m.CharCode, m.Shift);
  if (m.Shift.Contains(ssAlt)) m.KeyData |= 0x20000000;
  return m;
}

// Modifiers come out in a fixed order: 0x6053 gives "Shift+Ctrl+S". Modifiers without a named key
// give an empty text.
AnsiString ShortCutToText(TShortCut sc) {
  const AnsiString name = KeyText(sc & 0xFF);
  if (name.empty()) return AnsiString();
  AnsiString out;
  if (sc & scShift) out += "Shift+";
  if (sc & scCtrl) out += "Ctrl+";
  if (sc & scAlt) out += "Alt+";
  return out + name;
}

TShortCut TextToShortCut(const AnsiString& Text) {
  AnsiString rest = Text;
  TShortCut mods = 0;
  // Repeats until a pass finds no prefix, so modifiers may come in any order and letter case:
  // "ctrl+shift+s" loses "ctrl+", then "shift+", and "s" matches key 0x53, giving 0x6053. A prefix
  // counts only if something follows it.
  for (;;) {
    bool found = false;
    for (auto [prefix, bit] :
         {std::pair<const char*, TShortCut>{"Shift+", scShift}, {"Ctrl+", scCtrl}, {"Alt+", scAlt}}) {
      const AnsiString p = prefix;
      if (rest.size() > p.size() && SameText(rest.substr(0, p.size()), p)) {
        mods |= bit;
        rest = rest.substr(p.size());
        found = true;
      }
    }
    if (!found) break;
  }
  for (int key = 1; key <= 0xFF; ++key)
    if (const AnsiString name = KeyText(static_cast<uint16_t>(key)); !name.empty() && SameText(name, rest))
      return static_cast<TShortCut>(mods | key);
  return 0;
}
