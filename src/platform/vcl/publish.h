#pragma once
// The published properties controls share, for the VN_PUBLISHED block of a
// control class (the control layer's base classes publish none, since the
// layout objects built on them stream their own exact lists):
//
//   VN_PUBLISHED(TMyPanel) {
//     vn::vcl::PublishControl(p, vn::vcl::pubBounds | vn::vcl::pubAlign | vn::vcl::pubColor | ...);
//     p.Integer("Extra", ...);
//   }
//
// They come in the VCL's order (bounds first, then by name), so that a
// copy sets Color before ParentColor and Font before ParentFont.
#include "platform/classes/ident_maps.h"
#include "platform/classes/properties.h"
#include "platform/vcl/controls.h"

namespace vn::vcl {

enum PublishFlag : uint32_t {
  pubBounds = 1 << 0,
  pubAlign = 1 << 1,
  pubAnchors = 1 << 2,
  pubAutoSize = 1 << 3,
  pubCaption = 1 << 4,
  pubColor = 1 << 5,
  pubConstraints = 1 << 6,
  pubCursor = 1 << 7,
  pubEnabled = 1 << 8,
  pubFont = 1 << 9,
  pubHelpContext = 1 << 10,
  pubHint = 1 << 11,
  pubParentColor = 1 << 12,
  pubParentFont = 1 << 13,
  pubParentShowHint = 1 << 14,
  pubPopupMenu = 1 << 15,
  pubShowHint = 1 << 16,
  pubTabOrder = 1 << 17,
  pubTabStop = 1 << 18,
  pubVisible = 1 << 19,
};
// What most controls publish; windowed ones add Tab order and stop.
constexpr uint32_t pubControl = pubBounds | pubAlign | pubAnchors | pubColor | pubConstraints | pubCursor |
                                pubEnabled | pubFont | pubHelpContext | pubHint | pubParentColor | pubParentFont |
                                pubParentShowHint | pubPopupMenu | pubShowHint | pubVisible;
constexpr uint32_t pubWinControl = pubControl | pubTabOrder | pubTabStop;

template <class T>
void PublishControl(TPropertyBuilder<T>& p, uint32_t which) {
  if (which & pubBounds) {
    p.Integer("Left", &TControl::Left, &TControl::SetLeft);
    p.Integer("Top", &TControl::Top, &TControl::SetTop);
    p.Integer("Width", &TControl::Width, &TControl::SetWidth);
    p.Integer("Height", &TControl::Height, &TControl::SetHeight);
  }
  if (which & pubAlign) p.Enum("Align", &TControl::Align, &TControl::SetAlign, AlignInfo).Default(alNone);
  if (which & pubAnchors)
    p.Set("Anchors", &TControl::Anchors, &TControl::SetAnchors, AnchorKindInfo)
        .Default(TAnchors{akLeft, akTop}.Bits());
  if (which & pubAutoSize) p.Bool("AutoSize", &TControl::AutoSize, &TControl::SetAutoSize).Default(false);
  if (which & pubCaption) p.String("Caption", &TControl::Caption, &TControl::SetCaption);
  if (which & pubColor)
    p.Integer("Color", &TControl::Color, &TControl::SetColor).Idents(ColorIdents()).Stored([](const TControl& c) {
      return !c.ParentColor();
    });
  if (which & pubConstraints) p.Object("Constraints", &TControl::Constraints);
  if (which & pubCursor)
    p.Integer("Cursor", &TControl::Cursor, &TControl::SetCursor).Idents(CursorIdents()).Default(crDefault);
  if (which & pubEnabled) p.Bool("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  if (which & pubFont) p.Object("Font", &TControl::Font);
  if (which & pubHelpContext)
    p.Integer("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext).Default(0);
  if (which & pubHint) p.String("Hint", &TControl::Hint, &TControl::SetHint);
  if (which & pubParentColor) p.Bool("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  if (which & pubParentFont) p.Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
  if (which & pubParentShowHint)
    p.Bool("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  if (which & pubPopupMenu)
    p.Component("PopupMenu", &TControl::PopupMenu,
                [](T& c, TComponent* m) { c.SetPopupMenu(dynamic_cast<TPopupMenu*>(m)); });
  if (which & pubShowHint)
    p.Bool("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Stored([](const TControl& c) {
      return !c.ParentShowHint();
    });
  if constexpr (std::is_base_of_v<TWinControl, T>) {
    if (which & pubTabOrder) p.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder).Default(-1);
    if (which & pubTabStop) p.Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
  }
  if (which & pubVisible) p.Bool("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
}

}  // namespace vn::vcl
