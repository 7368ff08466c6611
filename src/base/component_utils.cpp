/*
 * Copies, clones and recolours objects through the property tables of their classes. Copying works
 * one property at a time through its getter and setter, and a property lacking the accessors it
 * needs is passed over silently. Cloning creates an object of the same class and leaves the
 * copying to its Assign. Recolouring follows object properties, and in the deep form owned
 * components as well, with one set of visited objects for the whole walk.
 */
#include "base/component_utils.h"

#include <set>

#include "platform/classes/ident_maps.h"
#include "platform/rtl/string_list.h"

void CopyPropertyValue(const TPersistent& Source, TPersistent& Dest, const TPropInfo& PropInfo) {
  const TPropInfo& p = PropInfo;
  switch (p.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkChar:
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkSet:
      if (p.GetOrd && p.SetOrd) p.SetOrd(Dest, p.GetOrd(Source));
      break;
    case TTypeKind::tkClass:
      // A reference is shared. Owned sub-objects and string lists have no
      // setter here; they are copied into Dest's own, as a setter would.
      if (p.GetObj && p.SetObj) {
        p.SetObj(Dest, p.GetObj(Source));
      } else if (p.IsStrings && p.GetStrings) {
        TStrings *from = p.GetStrings(Source), *to = p.GetStrings(Dest);
        // Both sides may return the same list; assigning it to itself is skipped.
        if (from && to && from != to) to->Assign(*from);
      } else if (!p.IsReference && p.GetObj) {
        TPersistent *from = p.GetObj(Source), *to = p.GetObj(Dest);
        if (from && to && from != to) to->Assign(from);
      }
      break;
    case TTypeKind::tkFloat:
      if (p.GetFloat && p.SetFloat) p.SetFloat(Dest, p.GetFloat(Source));
      break;
    case TTypeKind::tkString:
    // Method properties are copied through the string accessors, like text.
    case TTypeKind::tkMethod:
      if (p.GetStr && p.SetStr) p.SetStr(Dest, p.GetStr(Source));
      break;
    case TTypeKind::tkWString:
      if (p.GetWide && p.SetWide) p.SetWide(Dest, p.GetWide(Source));
      break;
    default: break;
  }
}

void CopyPublishedProperties(const TPersistent& Source, TPersistent& Dest) {
  // Source's accessors are applied to Dest, so Dest must be of the same class or a descendant. The
  // test precedes the first copy, so a refused call leaves Dest unchanged. Properties that Source
  // does not store keep their value in Dest.
  if (!Dest.InheritsFrom(Source.ClassType()))
    throw EInvalidCast(Dest.ClassName() + " is not a kind of " + Source.ClassName());
  for (const TPropInfo& p : Source.ClassType().Properties())
    if (!p.Legacy && p.IsStored(Source)) CopyPropertyValue(Source, Dest, p);
}

TComponent* CloneComponent(const TComponent& Source, TComponent* AOwner) {
  TPersistent* made = Source.ClassType().Create(AOwner);
  auto* clone = dynamic_cast<TComponent*>(made);
  if (!clone) {
    delete made;
    throw EInvalidOperation("Cannot create a " + Source.ClassName());
  }
  try {
    clone->Assign(&Source);
  } catch (...) {
    // The clone was already created with AOwner, so a failed Assign must delete it here; the
    // caller never receives a pointer to it.
    delete clone;
    throw;
  }
  return clone;
}

namespace {
// The identifier map is compared by address, so a plain integer property is left alone even when
// its value equals an old colour.
bool IsColorProperty(const TPropInfo& p) {
  return p.Kind == TTypeKind::tkInteger && p.IdentMap == &vn::ColorIdents() && p.GetOrd && p.SetOrd;
}

// Objects already visited: references may lead in a circle.
void ReplaceColors(TPersistent& obj, const std::vector<int32_t>& oldColors, const std::vector<int32_t>& newColors,
                   std::set<const TPersistent*>& seen) {
  // Marked before its properties are read, so a circle of references ends at the second visit.
  if (!seen.insert(&obj).second) return;
  for (const TPropInfo& p : obj.ClassType().Properties()) {
    if (p.Legacy || !p.IsStored(obj)) continue;
    if (IsColorProperty(p)) {
      // The lists are paired by index; surplus entries in the longer one are ignored.
      for (std::size_t i = 0; i < newColors.size() && i < oldColors.size(); ++i)
        if (p.GetOrd(obj) == oldColors[i]) p.SetOrd(obj, newColors[i]);
    } else if (p.Kind == TTypeKind::tkClass && p.GetObj) {
      if (TPersistent* child = p.GetObj(obj)) ReplaceColors(*child, oldColors, newColors, seen);
    }
  }
}

void ReplaceColorsDeep(TComponent& c, const std::vector<int32_t>& oldColors, const std::vector<int32_t>& newColors,
                       std::set<const TPersistent*>& seen) {
  ReplaceColors(c, oldColors, newColors, seen);
  // The visited set does not stop this recursion: a component already recoloured through a
  // reference still has its owned components walked.
  for (int i = 0; i < c.ComponentCount(); ++i) ReplaceColorsDeep(*c.Components(i), oldColors, newColors, seen);
}
}  // namespace

void ReplaceColorProperties(TPersistent& Component, const std::vector<int32_t>& OldColors,
                            const std::vector<int32_t>& NewColors) {
  std::set<const TPersistent*> seen;
  ReplaceColors(Component, OldColors, NewColors, seen);
}

void ReplaceColorPropertiesDeep(TComponent& Component, const std::vector<int32_t>& OldColors,
                                const std::vector<int32_t>& NewColors) {
  // Sharing one set means an object referenced by several components is recoloured only once.
  std::set<const TPersistent*> seen;
  ReplaceColorsDeep(Component, OldColors, NewColors, seen);
}
