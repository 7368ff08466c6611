/*
 * Builds Qt menus from a tree of TMenuItem and routes the user's choice back to the item.
 * FillQMenu and FillMenuBar create actions that carry a raw item pointer, so the items must
 * outlive the actions or the menus must be refilled first. A sub-menu is emptied and refilled when
 * it is about to show, after its items' actions have updated. A triggered leaf goes through
 * RunClick, which queues the item's Click on the event loop under an ItemGuard. ShowPopupMenu
 * blocks until its temporary menu closes.
 */
#include "platform/vcl/menu_widgets.h"

#include "platform/gdi/graphic.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>
#include <map>

#include "platform/gdi/dib_qt.h"
#include "platform/vcl/application.h"
#include "platform/vcl/hints.h"
#include "platform/vcl/image_list.h"
#include "platform/vcl/widget_link.h"

namespace vn::vcl {

QIcon ImageListIcon(const TCustomImageList* images, int index) {
  const Dib* img = images ? images->Image(index) : nullptr;
  if (!img) return QIcon();
  // The 32-bit format has an alpha channel and lets setPixel take a full qRgba value for the
  // pixels rewritten below.
  QImage image = DibToImage(*img).convertToFormat(QImage::Format_ARGB32);
  // Our 32-bit pixels carry the alpha in the top byte.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const uint32_t p = img->Pixel(x, y);
      // For p = 0x80FF2010 this gives red 0xFF, green 0x20, blue 0x10 and alpha 0x80.
      image.setPixel(x, y, qRgba((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24));
    }
  return QIcon(QPixmap::fromImage(image));
}

// Images() is a plain component, so the cast yields null for anything but an image list, and the
// items then show no icons.
TCustomImageList* ImagesOf(const TMenu* menu) {
  return menu ? dynamic_cast<TCustomImageList*>(menu->Images()) : nullptr;
}

namespace {

// Guards the items of a menu while it is open: a handler may free any of them.
class ItemGuard : public TComponent {
 public:
  explicit ItemGuard(TMenuItem* root) { Watch(root); }
  // Items freed in the meantime have already left FWatched through Notification, so this touches
  // survivors alone.
  ~ItemGuard() override {
    for (TComponent* c : FWatched) c->RemoveFreeNotification(this);
  }
  // Compares addresses without dereferencing item, so it may be asked about an item that has been
  // freed.
  bool Alive(TMenuItem* item) const { return std::find(FWatched.begin(), FWatched.end(), item) != FWatched.end(); }

 protected:
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (op == opRemove) std::erase(FWatched, c);
  }

 private:
  // Registers the item and everything below it as the tree stands now; items added later are not
  // watched.
  void Watch(TMenuItem* item) {
    FWatched.push_back(item);
    item->FreeNotification(this);
    for (int i = 0; i < item->Count(); ++i) Watch(item->Items(i));
  }
  std::vector<TComponent*> FWatched;
};

TMenuItem* ItemOf(const QAction* a) { return a ? static_cast<TMenuItem*>(a->data().value<void*>()) : nullptr; }

// An owner-drawn item: its size and painting come from the item's events.
class OwnerDrawWidget : public QWidget {
 public:
  OwnerDrawWidget(TMenuItem* item, QWidgetAction* action) : FItem(item), FAction(action) {
    setMouseTracking(true);
    int w = 80, h = 20;
    if (item->OnMeasureItem()) {
      // No widget is painting yet, so a 1x1 bitmap lends the handler a canvas on which to measure
      // text.
      TBitmap probe;
      probe.SetSize(1, 1);
      item->OnMeasureItem()(item, &probe.Canvas(), w, h);
    }
    setFixedSize(std::max(1, w), std::max(1, h));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(width(), height());
    TCanvas& c = bmp.Canvas();
    const bool selected = underMouse();
    c.Brush().SetColor(selected ? clHighlight : clMenu);
    c.FillRect(Rect(0, 0, width(), height()));
    if (FItem->OnDrawItem()) FItem->OnDrawItem()(FItem, &c, Rect(0, 0, width(), height()), selected);
    QPainter p(this);
    p.drawImage(0, 0, DibToImage(bmp.Image()));
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  // The embedded widget receives the release itself, so it has to trigger the action by hand. A
  // disabled or deleted action is ignored; QPointer turns null on deletion.
  void mouseReleaseEvent(QMouseEvent*) override {
    if (FAction && FAction->isEnabled()) FAction->trigger();
  }

 private:
  TMenuItem* FItem;
  QPointer<QWidgetAction> FAction;
};

QString ItemText(const TMenuItem* item) {
  QString text = ToQt(item->Caption());
  // Qt shows what follows the tab in the shortcut column, as in "Open\tCtrl+O". It is display text
  // and registers no shortcut with Qt.
  if (item->ShortCut()) text += QLatin1Char('\t') + ToQt(ShortCutToText(item->ShortCut()));
  return text;
}

void RunClick(QAction* action) {
  TMenuItem* item = ItemOf(action);
  if (!item || !qApp) return;
  // The click runs after the menu has closed, unless the item went meanwhile.
  auto guard = std::make_shared<ItemGuard>(item);
  // The lambda holds the item and the guard, not the action, because a popup's actions are
  // destroyed when ShowPopupMenu returns, before this runs. The shared pointer keeps the guard
  // watching until then.
  QTimer::singleShot(0, qApp, [guard, item] {
    if (guard->Alive(item)) item->Click();
  });
}

QAction* AddItem(QMenu* menu, TMenuItem* item, std::map<int, QActionGroup*>& groups) {
  TCustomImageList* images = ImagesOf(item->GetParentMenu());
  QAction* action = nullptr;
  if (item->OnDrawItem()) {
    auto* wa = new QWidgetAction(menu);
    wa->setDefaultWidget(new OwnerDrawWidget(item, wa));
    menu->addAction(wa);
    action = wa;
  } else if (item->Count() > 0) {
    QMenu* sub = menu->addMenu(ItemText(item));
    action = sub->menuAction();
    QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item] {
      item->InitiateActions();
      // Without the clear, a second opening would append the items again, since FillQMenu adds to
      // what is there.
      sub->clear();
      FillQMenu(sub, item);
    });
  } else {
    action = menu->addAction(ItemText(item));
  }
  action->setData(QVariant::fromValue(static_cast<void*>(item)));
  action->setEnabled(item->Enabled());
  if (images && item->ImageIndex() >= 0) action->setIcon(ImageListIcon(images, item->ImageIndex()));
  if (item->Checked() || item->RadioItem() || item->AutoCheck()) {
    action->setCheckable(true);
    action->setChecked(item->Checked());
    if (item->RadioItem()) {
      // One exclusive group per GroupIndex: radio items with indexes 1, 1 and 2 make two groups.
      // The map lives for one fill, so groups do not reach across menus.
      QActionGroup*& g = groups[item->GroupIndex()];
      if (!g) g = new QActionGroup(menu);
      g->addAction(action);
    }
  }
  if (item->Default()) {
    QFont f = action->font();
    f.setBold(true);
    action->setFont(f);
  }
  // An item with sub-items opens its menu instead of running a click, so leaves alone are
  // connected.
  if (item->Count() == 0) QObject::connect(action, &QAction::triggered, action, [action] { RunClick(action); });
  QObject::connect(action, &QAction::hovered, action, [item] { Application->SetHint(GetLongHint(item->Hint())); });
  return action;
}

}  // namespace

void FillQMenu(QMenu* menu, TMenuItem* parent) {
  std::map<int, QActionGroup*> groups;
  for (int i = 0; i < parent->Count(); ++i) {
    TMenuItem* item = parent->Items(i);
    if (!item->Visible()) continue;
    if (item->IsLine()) {
      menu->addSeparator();
      continue;
    }
    AddItem(menu, item, groups);
  }
}

void FillMenuBar(QMenuBar* bar, TMainMenu* menu) {
  bar->clear();
  if (!menu) return;
  // The list already has merging applied but still holds hidden items and separators, which the
  // loop skips.
  for (TMenuItem* item : menu->VisibleTopItems()) {
    if (!item->Visible() || item->IsLine()) continue;
    if (item->Count() > 0) {
      QMenu* sub = bar->addMenu(ToQt(item->Caption()));
      sub->menuAction()->setEnabled(item->Enabled());
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item] {
        item->InitiateActions();
        sub->clear();
        FillQMenu(sub, item);
      });
      // Filled now too, so that the bar knows its accelerators and sizes.
      FillQMenu(sub, item);
    } else {
      QAction* a = bar->addAction(ToQt(item->Caption()));
      a->setData(QVariant::fromValue(static_cast<void*>(item)));
      a->setEnabled(item->Enabled());
      QObject::connect(a, &QAction::triggered, a, [a] { RunClick(a); });
    }
  }
}

void ShowPopupMenu(TPopupMenu* popup, int x, int y) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* parent = nullptr;
  // Climbs to the outermost control to find a window for the menu. A control whose handle is not
  // allocated is passed over, which avoids creating one just for this.
  if (auto* c = dynamic_cast<TControl*>(popup->PopupComponent())) {
    TControl* top = c;
    while (top->Parent()) top = top->Parent();
    if (auto* w = dynamic_cast<TWinControl*>(top); w && w->HandleAllocated()) parent = w->Handle();
  }
  QMenu menu(parent);
  FillQMenu(&menu, popup->Items());
  // Clicks are queued by the actions; exec returns once the menu closed.
  menu.exec(QPoint(x, y));
}

}  // namespace vn::vcl
