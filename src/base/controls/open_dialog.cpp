/*
 * Runs Qt's own file dialog with its parts moved onto places marked out by a form's controls.
 * Execute builds the window and enters its modal loop; the first show event places the parts,
 * slips the owner form underneath and reports. Afterwards the form is taken back out, the recorded
 * holders are shown again and a confirmed file name is stored. One pointer shared by all instances
 * refuses a second run while one is going. The form at the end brings a ready set of holders wired
 * to such a dialog.
 */
#include "base/controls/open_dialog.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "platform/rtl/file_utils.h"
#include "platform/vcl/publish.h"

namespace {
QString Q(const AnsiString& s) { return QString::fromStdString(vn::SjisToUtf8(s)); }
AnsiString S(const QString& q) { return vn::Utf8ToSjis(q.toStdString()); }

// "desc|mask;mask|..." as the dialog's filters: "desc (mask mask)".
QStringList NameFilters(const AnsiString& filter) {
  // "Images|*.bmp;*.png" becomes "Images (*.bmp *.png)". A last description without a mask is
  // dropped, because the loop needs both halves of a pair.
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) out << parts[i] + " (" + parts[i + 1].split(';').join(' ') + ")";
  return out;
}

TCustomOpenDialog* gRunning = nullptr;
}  // namespace

VN_PUBLISHED(TPlaceHolders) {
  using T = TPlaceHolders;
  p.Component("LabelLocation", &T::LabelLocation, &T::SetLabelLocation);
  p.Component("LabelName", &T::LabelName, &T::SetLabelName);
  p.Component("LabelKind", &T::LabelKind, &T::SetLabelKind);
  p.Component("ButtonOK", &T::ButtonOK, &T::SetButtonOK);
  p.Component("ButtonCancel", &T::ButtonCancel, &T::SetButtonCancel);
  p.Component("ButtonHelp", &T::ButtonHelp, &T::SetButtonHelp);
  p.Component("ComboLocation", &T::ComboLocation, &T::SetComboLocation);
  p.Component("ComboKind", &T::ComboKind, &T::SetComboKind);
  p.Component("EditName", &T::EditName, &T::SetEditName);
  p.Component("CheckReadOnly", &T::CheckReadOnly, &T::SetCheckReadOnly);
  p.Component("ListFile", &T::ListFile, &T::SetListFile);
  p.Component("ToolBar", &T::ToolBar, &T::SetToolBar);
}

void TPlaceHolders::Set(int S, TControl* Control) {
  if (S < 0 || S >= phCount) return;
  FSlots[S] = Control;
  // The notification goes to the dialog component, which passes it on to Forget. Without an owner
  // no one clears the slot when the control is freed.
  if (Control && FOwner) Control->FreeNotification(FOwner);
}

void TPlaceHolders::Forget(TComponent* Control) {
  // The loop does not stop at the first match, since one control may fill several slots.
  for (TControl*& s : FSlots)
    if (s == Control) s = nullptr;
}

void TPlaceHolders::Assign(const TPersistent* Source) {
  auto* other = dynamic_cast<const TPlaceHolders*>(Source);
  if (!other) {
    TPersistent::Assign(Source);
    return;
  }
  // Copied through Set, so this object's own owner is told when a control goes.
  for (int i = 0; i < phCount; ++i) Set(i, other->FSlots[i]);
}

// The dialog itself: its first show lays the owner form in, places the
// parts and reports; confirming asks OnFileOK first.
class TCustomOpenDialog::Window : public QFileDialog {
 public:
  explicit Window(TCustomOpenDialog* owner) : FOwner(owner) {}
  void accept() override {
    if (FOwner->OnFileOK) {
      auto* form = dynamic_cast<TCustomForm*>(FOwner->Owner());
      // The form's modal result carries the answer: it starts as mrOk, and a handler refuses by
      // setting mrNone. With an owner that is not a form, OnFileOK cannot refuse.
      if (form) form->SetModalResult(mrOk);
      FOwner->OnFileOK(FOwner);
      if (form && form->ModalResult() == mrNone) return;  // refused: the dialog stays open
    }
    QFileDialog::accept();
  }

 protected:
  void showEvent(QShowEvent* e) override {
    QFileDialog::showEvent(e);
    if (FInitialized) return;
    // Set before the work starts, so a further show event does not lay the dialog out twice.
    FInitialized = true;
    for (int slot : {TPlaceHolders::phLabelLocation, TPlaceHolders::phLabelName, TPlaceHolders::phLabelKind,
                     TPlaceHolders::phListFile, TPlaceHolders::phComboLocation, TPlaceHolders::phEditName,
                     TPlaceHolders::phComboKind, TPlaceHolders::phButtonOK, TPlaceHolders::phButtonCancel,
                     TPlaceHolders::phButtonHelp, TPlaceHolders::phCheckReadOnly, TPlaceHolders::phToolBar})
      FOwner->Place(slot);
    // Must follow the placing: it hides the splitter and the button row, and parts still inside
    // them would vanish too.
    FOwner->EmbedOwner();
    if (FOwner->OnInitDone) FOwner->OnInitDone(FOwner);
  }

 private:
  TCustomOpenDialog* FOwner;
  bool FInitialized = false;
};

VN_PUBLISHED(TCustomOpenDialog) {
  using T = TCustomOpenDialog;
  p.Object("PlaceHolders", &T::PlaceHolders);
  p.String("Title", &T::Title, &T::SetTitle);
  p.String("FileName", &T::FileName, &T::SetFileName);
  p.String("Filter", &T::Filter, &T::SetFilter);
  p.String("InitialDir", &T::InitialDir, &T::SetInitialDir);
}

TCustomOpenDialog::TCustomOpenDialog(TComponent* Owner)
    : TComponent(Owner), FPlaceHolders(std::make_unique<TPlaceHolders>(this)) {}

TCustomOpenDialog::~TCustomOpenDialog() {
  if (gRunning == this) gRunning = nullptr;
}

void TCustomOpenDialog::Notification(TComponent* Component, TOperation Operation) {
  TComponent::Notification(Component, Operation);
  if (Operation == opRemove) {
    // Both the slots and the restore list hold bare pointers, so a freed control has to leave
    // both.
    FPlaceHolders->Forget(Component);
    std::erase(FRestore, Component);
  }
}

namespace {
// The parts of the dialog that stand for a slot (none where it has no such part).
std::vector<QWidget*> PartsOf(QFileDialog* d, int slot) {
  // These are the object names Qt gives the widgets of its own dialog, so they are found only
  // because Execute turns the native dialog off.
  auto named = [&](const char* name) { return d->findChild<QWidget*>(name); };
  auto button = [&](QDialogButtonBox::StandardButton which) -> QWidget* {
    auto* box = d->findChild<QDialogButtonBox*>("buttonBox");
    return box ? box->button(which) : nullptr;
  };
  std::vector<QWidget*> parts;
  switch (slot) {
    case TPlaceHolders::phLabelLocation: parts = {named("lookInLabel")}; break;
    case TPlaceHolders::phLabelName: parts = {named("fileNameLabel")}; break;
    case TPlaceHolders::phLabelKind: parts = {named("fileTypeLabel")}; break;
    // The Open button is there because Execute sets AcceptOpen; in save mode Qt has a Save button
    // instead.
    case TPlaceHolders::phButtonOK: parts = {button(QDialogButtonBox::Open)}; break;
    case TPlaceHolders::phButtonCancel: parts = {button(QDialogButtonBox::Cancel)}; break;
    case TPlaceHolders::phComboLocation: parts = {named("lookInCombo")}; break;
    case TPlaceHolders::phComboKind: parts = {named("fileTypeCombo")}; break;
    case TPlaceHolders::phEditName: parts = {named("fileNameEdit")}; break;
    case TPlaceHolders::phListFile: parts = {named("stackedWidget")}; break;
    case TPlaceHolders::phToolBar:
      for (const char* n : {"backButton", "forwardButton", "toParentButton", "newFolderButton", "listModeButton",
                            "detailModeButton"})
        parts.push_back(named(n));
      break;
    default: break;  // help and read-only: this dialog has no such parts
  }
  // With the nulls gone, Place can use each entry without a test and divide the tool bar's width
  // by the number of real buttons.
  std::erase(parts, nullptr);
  return parts;
}
}  // namespace

void TCustomOpenDialog::Place(int Slot) {
  TControl* holder = FPlaceHolders->Get(Slot);
  // A slot without a holder leaves its part as Qt made it.
  if (!holder || !FDialog) return;
  const std::vector<QWidget*> parts = PartsOf(FDialog, Slot);
  if (!parts.empty()) {
    if (holder->Visible()) {
      // The bounds are used unchanged as dialog coordinates, which fits because EmbedOwner puts
      // the form at (0, 0) of the dialog.
      const TRect r = holder->BoundsRect();
      // The tool bar's buttons share its place, left to right.
      const int step = Slot == TPlaceHolders::phToolBar ? std::min(r.Height(), r.Width() / int(parts.size())) : 0;
      // For a 151 x 26 tool bar holder at x 338 and six buttons, step is min(26, 151 / 6) = 25, so
      // they stand at 338, 363 and so on up to 463, each 25 wide and 26 high.
      for (std::size_t i = 0; i < parts.size(); ++i) {
        QWidget* w = parts[i];
        if (w->parentWidget() != FDialog) w->setParent(FDialog);  // out of the button row
        if (step)
          w->setGeometry(r.Left + int(i) * step, r.Top, step, r.Height());
        else
          w->setGeometry(r.Left, r.Top, r.Width(), r.Height());
        w->setEnabled(holder->Enabled());
        // Needed after setParent, which hides a widget even if it was visible.
        w->show();
      }
      // Only holders that were visible are recorded, so one hidden by design stays hidden after
      // the run.
      FRestore.push_back(holder);
    } else {
      for (QWidget* w : parts) w->hide();
    }
  }
  // Also reached for slots without parts, so the help and read-only holders leave no empty shape
  // on the form.
  holder->Hide();
}

void TCustomOpenDialog::EmbedOwner() {
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  if (!form || !FDialog) return;
  // The file list was taken out of its splitter; the places beside it go with the splitter.
  if (QWidget* splitter = FDialog->findChild<QWidget*>("splitter"); splitter && FPlaceHolders->ListFile())
    splitter->hide();
  if (auto* box = FDialog->findChild<QDialogButtonBox*>("buttonBox"); box && FPlaceHolders->ButtonOK())
    box->hide();
  QWidget* back = form->Handle();
  back->setParent(FDialog);
  back->setGeometry(0, 0, form->Width(), form->Height());
  // Puts the form behind the parts placed earlier, which would otherwise be covered by it.
  back->lower();
  back->show();
  // Qt does not shrink a widget below its minimum size, so the limit goes before the form's size
  // is applied.
  FDialog->setMinimumSize(0, 0);
  FDialog->resize(form->Width(), form->Height());
}

bool TCustomOpenDialog::Execute() {
  // FileName is left alone here, so false looks the same as a cancelled dialog.
  if (gRunning) return false;  // one dialog at a time
  gRunning = this;
  FRestore.clear();
  Window dialog(this);
  // Points at a local object, so it has to be cleared on every way out of this method.
  FDialog = &dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Allows a name that does not exist to be confirmed, which the folder chooser's "ttt" relies on.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setWindowTitle(Q(FTitle));
  dialog.setNameFilters(NameFilters(FFilter));
  // InitialDir wins over the folder in FileName: with InitialDir empty and FileName
  // "C:\data\a.bmp", the dialog opens in "C:\data\" with "a.bmp" as the name.
  const AnsiString folder = !FInitialDir.empty() ? FInitialDir : ExtractFilePath(FFileName);
  if (!folder.empty()) dialog.setDirectory(Q(folder));
  dialog.selectFile(Q(ExtractFileName(FFileName)));
  // Null when the owner is not a form; the dialog then keeps Qt's layout active.
  auto* form = dynamic_cast<TCustomForm*>(Owner());
  // The layout is the placeholders' from here on.
  if (form && dialog.layout()) dialog.layout()->setEnabled(false);
  // Nothing has to be disconnected later, because these connections end with the local dialog that
  // sends the signals.
  QObject::connect(&dialog, &QFileDialog::currentChanged, [this] {
    if (OnSelChange) OnSelChange(this);
  });
  QObject::connect(&dialog, &QFileDialog::directoryEntered, [this] {
    if (OnFolderChange) OnFolderChange(this);
  });
  QObject::connect(&dialog, &QFileDialog::filterSelected, [this] {
    if (OnTypeChange) OnTypeChange(this);
  });
  bool ok = false;
  try {
    ok = dialog.exec() == QDialog::Accepted;
  } catch (...) {
    FDialog = nullptr;
    gRunning = nullptr;
    throw;
  }
  // Only the first selected file is kept, and after a cancel FileName still holds its old value.
  if (ok && !dialog.selectedFiles().isEmpty()) FFileName = S(dialog.selectedFiles().first());
  // The form's widget must leave the dialog before this method returns, since a Qt parent deletes
  // its children when it is destroyed.
  if (form && form->HandleAllocated() && form->Handle()->parentWidget() == &dialog) {
    form->Handle()->hide();
    form->Handle()->setParent(nullptr);
  }
  // The cast holds because Place adds nothing but controls, and Notification has removed those
  // freed during the run.
  for (TComponent* c : FRestore) static_cast<TControl*>(c)->Show();
  FRestore.clear();
  FDialog = nullptr;
  gRunning = nullptr;
  return ok;
}

void TCustomOpenDialog::ConfirmFile() {
  // FDialog is only ever set to a Window, so the cast holds. Going through its accept gives
  // OnFileOK the same say as a press of the button.
  if (FDialog) static_cast<Window*>(FDialog)->accept();
}

VN_PUBLISHED(TfrmSelectDir) {}

namespace {
TShape* Holder(TForm* form, const char* name, int x, int y, int w, int h, bool visible = true) {
  // The form is both owner, which frees the shape, and parent, which sets the origin of its
  // coordinates.
  auto* s = new TShape(form);
  s->SetName(name);
  s->SetParent(form);
  s->SetBounds(x, y, w, h);
  s->SetVisible(visible);
  return s;
}
}  // namespace

TfrmSelectDir::TfrmSelectDir(TComponent* Owner) : TForm(Owner) {
  SetName("frmSelectDir");
  SetBounds(0, 0, 507, 251);
  phLabelLocation1 = Holder(this, "phLabelLocation1", 7, 8, 100, 16);
  // An invisible holder is still assigned below, because that makes Place hide the matching part;
  // an empty slot would leave it showing. The name and kind fields are kept out of the chooser
  // this way.
  phLabelName1 = Holder(this, "phLabelName1", 7, 166, 100, 16, false);
  phLabelKind1 = Holder(this, "phLabelKind1", 7, 192, 100, 16, false);
  phListFile1 = Holder(this, "phListFile1", 7, 30, 485, 128);
  phComboLocation1 = Holder(this, "phComboLocation1", 114, 5, 219, 22);
  phComboKind1 = Holder(this, "phComboKind1", 114, 192, 219, 22, false);
  phEditName1 = Holder(this, "phEditName1", 114, 165, 219, 22, false);
  phButtonOk1 = Holder(this, "phButtonOk1", 397, 165, 88, 21);
  phButtonCancel1 = Holder(this, "phButtonCancel1", 397, 192, 88, 21);
  phButtonHelp1 = Holder(this, "phButtonHelp1", 397, 218, 88, 21);
  phCheckReadOnly1 = Holder(this, "phCheckReadOnly1", 114, 218, 236, 15);
  phToolBar1 = Holder(this, "phToolBar1", 338, 3, 151, 26);
  CustomOpenDialog1 = new TCustomOpenDialog(this);
  CustomOpenDialog1->SetName("CustomOpenDialog1");
  CustomOpenDialog1->SetTitle("パスの選択"_sj);
  CustomOpenDialog1->SetFileName("ttt");
  // NameFilters turns this into the single entry "*.* (*.*)".
  CustomOpenDialog1->SetFilter("*.*|*.*");
  TPlaceHolders& p = CustomOpenDialog1->PlaceHolders();
  // These calls only record the holders; the parts are not moved until Execute shows the dialog.
  p.SetLabelLocation(phLabelLocation1);
  p.SetLabelName(phLabelName1);
  p.SetLabelKind(phLabelKind1);
  p.SetListFile(phListFile1);
  p.SetComboLocation(phComboLocation1);
  p.SetComboKind(phComboKind1);
  p.SetEditName(phEditName1);
  p.SetButtonOK(phButtonOk1);
  p.SetButtonCancel(phButtonCancel1);
  p.SetButtonHelp(phButtonHelp1);
  p.SetCheckReadOnly(phCheckReadOnly1);
  p.SetToolBar(phToolBar1);
}
