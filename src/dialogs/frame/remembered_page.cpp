/*
 * Copies a notebook's page index from and to an int the caller keeps, so that an outdated or odd
 * value cannot select a missing page.
 */
#include "dialogs/frame/remembered_page.h"

#include "base/controls/tabbed_panel.h"
#include "platform/vcl/containers.h"

void RestorePage(TNotebook* Notebook, TTabbedPanel* Tabs, int Page) {
  if (Page < 0 || Page >= Notebook->PageCount()) Page = 0;
  Notebook->SetPageIndex(Page);
  if (Tabs) Tabs->SetTabIndex(Page);
}

void StorePage(const TNotebook* Notebook, int& Page) {
  // Without a current page (index below 0), Page keeps its earlier value.
  if (Notebook->PageIndex() >= 0) Page = Notebook->PageIndex();
}
