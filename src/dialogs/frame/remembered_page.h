#pragma once
// The tab page a dialog showed last, kept in a variable of the dialog's
// unit for the whole run (0 at start). The dialog restores it when it
// loads and stores it from its destructor, whether confirmed or not (the
// destructor's body runs while the notebook still exists).
class TNotebook;
class TTabbedPanel;

// Shows Page on the notebook and selects its tab (Tabs may be null); a page
// the notebook lacks shows the first.
void RestorePage(TNotebook* Notebook, TTabbedPanel* Tabs, int Page);
void StorePage(const TNotebook* Notebook, int& Page);
