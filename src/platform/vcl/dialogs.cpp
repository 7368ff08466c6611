/*
 * Runs the open, save, colour, font and folder dialogs on top of Qt's dialog classes. Execute
 * first offers the call to an optional process-wide hook, whose answer replaces the dialog;
 * otherwise it makes sure the Qt application exists, since no widget may be built before it. The
 * object's fields are then copied into a stack-allocated Qt dialog, OnShow fires, exec() blocks,
 * results are copied back only when the user accepts, and OnClose fires either way. The folder
 * chooser is a free function that takes the same route without an object or events.
 */
#include "platform/vcl/dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>

#include "platform/gdi/colors.h"
#include "platform/rtl/numerics.h"
#include "platform/vcl/application.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/screen.h"
#include "platform/vcl/widget_link.h"

using vn::vcl::FromQt;
using vn::vcl::ToQt;

namespace vn::vcl {

namespace {
// A function-local static is built on first use, so a hook can be installed even during static
// initialisation of another unit.
DialogHook& Hook() {
  static DialogHook hook;
  return hook;
}
}  // namespace

// Hands back the previous hook so that a caller can put it back later. An empty hook restores the
// real dialogs, and a hook that returns nullopt lets that one call go on to the real dialog.
DialogHook SetDialogHook(DialogHook hook) {
  DialogHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}

// Splits on '|' and pairs the pieces as description and masks: "Text|*.txt;*.md|All|*.*" gives
// ("Text", "*.txt *.md") and ("All", "*.*"). An empty filter gives no pairs, and a trailing '|'
// adds none.
std::vector<std::pair<AnsiString, AnsiString>> ParseFilter(const AnsiString& filter) {
  std::vector<AnsiString> parts;
  size_t start = 0;
  // Runs one step past the end so that the last piece, which has no '|' after it, is stored too.
  for (size_t i = 0; i <= filter.size(); ++i) {
    if (i < filter.size() && filter[i] != '|') continue;
    parts.push_back(filter.substr(start, i - start));
    start = i + 1;
  }
  std::vector<std::pair<AnsiString, AnsiString>> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    AnsiString masks = parts[i + 1];
    // Qt separates the masks inside a name filter with spaces, not semicolons.
    std::replace(masks.begin(), masks.end(), ';', ' ');
    out.emplace_back(parts[i], masks);
  }
  // A description without masks stands for everything.
  if (parts.size() % 2 == 1 && !parts.back().empty()) out.emplace_back(parts.back(), "*");
  return out;
}

}  // namespace vn::vcl

// --- TCommonDialog ---------------------------------------------------------------------

VN_PUBLISHED(TCommonDialog) {}

TCommonDialog::TCommonDialog(TComponent* owner) : TComponent(owner) {}
TCommonDialog::~TCommonDialog() = default;

// May return null when no window is active; the dialog then opens without a parent.
QWidget* TCommonDialog::ParentWindow() const {
  if (TCustomForm* f = Screen->ActiveForm(); f && f->HandleAllocated()) return f->Handle();
  return QApplication::activeWindow();
}

void TCommonDialog::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCommonDialog::DoClose() {
  if (FOnClose) FOnClose(this);
}

// --- TOpenDialog -------------------------------------------------------------------------

VN_PUBLISHED(TOpenDialog) {
  p.String("DefaultExt", &TOpenDialog::DefaultExt, &TOpenDialog::SetDefaultExt);
  p.String("FileName", &TOpenDialog::FileName, &TOpenDialog::SetFileName);
  p.String("Filter", &TOpenDialog::Filter, &TOpenDialog::SetFilter);
  p.Integer("FilterIndex", &TOpenDialog::FilterIndex, &TOpenDialog::SetFilterIndex).Default(1);
  p.String("InitialDir", &TOpenDialog::InitialDir, &TOpenDialog::SetInitialDir);
  p.String("Title", &TOpenDialog::Title, &TOpenDialog::SetTitle);
}
VN_PUBLISHED(TSaveDialog) {}

TOpenDialog::TOpenDialog(TComponent* owner) : TCommonDialog(owner), FFiles(std::make_unique<TStringList>()) {}
TOpenDialog::~TOpenDialog() = default;

// Extension point for derived classes, called once the dialog is fully set up but before OnShow
// and exec().
void TOpenDialog::DialogCreated(QFileDialog*) {}

// While Execute is running this reads the live selection, so event handlers see what is picked
// now; at other times it gives the stored name.
AnsiString TOpenDialog::CurrentFileName() const {
  if (!FDialog) return FFileName;
  const QStringList files = FDialog->selectedFiles();
  return files.isEmpty() ? AnsiString() : FromQt(files.first());
}

namespace {
// Refuses to close while OnCanClose says no, and asks before creating a file.
class OpenFileDialog : public QFileDialog {
 public:
  OpenFileDialog(QWidget* parent, TOpenDialog* owner) : QFileDialog(parent), FOwner(owner) {}

 protected:
  // Returning without calling the base keeps the dialog open. Qt's own checks, such as the
  // overwrite question, come after OnCanClose, so that event can fire several times in one run.
  void accept() override {
    const QStringList files = selectedFiles();
    if (FOwner->Options().Contains(ofCreatePrompt) && acceptMode() == AcceptOpen && !files.isEmpty() &&
        !QFileInfo::exists(files.first())) {
      const QString q = QString::fromUtf8(u8"%1\nこのファイルは存在しません。作成しますか?").arg(files.first());
      if (QMessageBox::question(this, windowTitle(), q) != QMessageBox::Yes) return;
    }
    if (auto& canClose = FOwner->OnCanClose()) {
      bool ok = true;
      canClose(FOwner, ok);
      if (!ok) return;
    }
    QFileDialog::accept();
  }

 private:
  TOpenDialog* FOwner;
};
}  // namespace

bool TOpenDialog::Execute() {
  if (auto& hook = vn::vcl::Hook())
    if (std::optional<bool> answer = hook(this, nullptr)) return *answer;
  vn::vcl::EnsureQtApplication();
  const auto filters = vn::vcl::ParseFilter(FFilter);
  OpenFileDialog dialog(ParentWindow(), this);
  // Qt wants this option set before other properties of the dialog are changed.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // The order decides: saving ignores the multi-select and must-exist options, and multi-select
  // accepts only existing files even without ofFileMustExist.
  if (IsSave())
    dialog.setFileMode(QFileDialog::AnyFile);
  else if (FOptions.Contains(ofAllowMultiSelect))
    dialog.setFileMode(QFileDialog::ExistingFiles);
  else if (FOptions.Contains(ofFileMustExist))
    dialog.setFileMode(QFileDialog::ExistingFile);
  else
    dialog.setFileMode(QFileDialog::AnyFile);
  if (IsSave() && !FOptions.Contains(ofOverwritePrompt)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!FTitle.empty()) dialog.setWindowTitle(ToQt(FTitle));
  QStringList names;
  for (const auto& [desc, masks] : filters)
    names << ToQt(desc) + QStringLiteral(" (") + ToQt(masks) + QLatin1Char(')');
  if (!names.isEmpty()) {
    dialog.setNameFilters(names);
    // Masks match names in any letter case, as on the system the filters come from ("*.CSV" shows "list.csv").
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // FFilterIndex counts from 1, Qt's list from 0. With three filters, 0 selects entry 0 and 9
    // selects entry 2. The clamp needs a non-empty list, which the enclosing test ensures.
    const int index = std::clamp(FFilterIndex, 1, static_cast<int>(names.size())) - 1;
    dialog.selectNameFilter(names[index]);
  }
  if (!FDefaultExt.empty()) dialog.setDefaultSuffix(ToQt(FDefaultExt));
  QString start = ToQt(FInitialDir);
  if (!FFileName.empty()) {
    const QFileInfo info(ToQt(FFileName));
    // An absolute file name overrides InitialDir: "/data/a.csv" starts in /data even if InitialDir
    // is /tmp, while plain "a.csv" starts in /tmp.
    if (start.isEmpty() || info.isAbsolute()) start = info.absolutePath();
    dialog.selectFile(info.fileName());
  }
  if (!start.isEmpty()) dialog.setDirectory(start);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [this, names](const QString& f) {
    // Updated before the event so that its handler reads the new index. The change stays even if
    // the user then cancels.
    FFilterIndex = static_cast<int>(names.indexOf(f)) + 1;
    if (FOnTypeChange) FOnTypeChange(this);
  });
  QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, [this](const QString&) {
    if (FOnSelectionChange) FOnSelectionChange(this);
  });
  QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [this](const QString&) {
    if (FOnFolderChange) FOnFolderChange(this);
  });
  FDialog = &dialog;
  // Clears FDialog on every way out, exceptions included. Being declared after the dialog, it is
  // destroyed first, so FDialog never points at a dead dialog.
  struct Reset {
    QFileDialog*& D;
    ~Reset() { D = nullptr; }
  } reset{FDialog};
  DialogCreated(&dialog);
  DoShow();
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) {
    FFiles->Clear();
    for (const QString& f : dialog.selectedFiles()) FFiles->Add(FromQt(f));
    FFileName = FFiles->Count() ? FFiles->Strings(0) : AnsiString();
    const int index = static_cast<int>(names.indexOf(dialog.selectedNameFilter()));
    // Without filters the lookup gives -1 and the index keeps its value.
    if (index >= 0) FFilterIndex = index + 1;
  }
  // FDialog is still set here, so CurrentFileName called from OnClose reads the dialog.
  DoClose();
  return ok;
}

// --- TColorDialog ------------------------------------------------------------------------

VN_PUBLISHED(TColorDialog) {
  p.Integer("Color", &TColorDialog::Color, &TColorDialog::SetColor).Default(clBlack);
  p.Strings("CustomColors", &TColorDialog::CustomColors);
}

TColorDialog::TColorDialog(TComponent* owner)
    : TCommonDialog(owner), FCustomColors(std::make_unique<TStringList>()) {}
TColorDialog::~TColorDialog() = default;

bool TColorDialog::Execute() {
  if (auto& hook = vn::vcl::Hook())
    if (std::optional<bool> answer = hook(this, nullptr)) return *answer;
  vn::vcl::EnsureQtApplication();
  // The custom colours go into the dialog's own slots and come back from them.
  for (int i = 0; i < std::min(16, QColorDialog::customCount()); ++i) {
    // Entries are keyed ColorA to ColorP with RRGGBB hex values: "FF8000" becomes red 255, green
    // 128, blue 0.
    const AnsiString v = FCustomColors->Values(AnsiString("Color") + char('A' + i));
    // An empty string would pass the end check below and turn the slot black, so it is skipped and
    // the slot keeps its colour.
    if (v.empty()) continue;
    char* end = nullptr;
    const long rgb = std::strtol(v.c_str(), &end, 16);
    if (end && *end == 0)
      QColorDialog::setCustomColor(i, QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  QColorDialog dialog(vn::vcl::ToQColor(FColor), ParentWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  DoShow();
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) {
    const QColor c = dialog.selectedColor();
    FColor = TColor(
        RGB(static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()), static_cast<uint8_t>(c.blue())));
    for (int i = 0; i < std::min(16, QColorDialog::customCount()); ++i) {
      const QColor cc = QColorDialog::customColor(i);
      // Six hex digits and the terminator take seven bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02X%02X%02X", cc.red(), cc.green(), cc.blue());
      FCustomColors->SetValues(AnsiString("Color") + char('A' + i), buf);
    }
  }
  DoClose();
  return ok;
}

// --- TFontDialog ---------------------------------------------------------------------------

VN_PUBLISHED(TFontDialog) { p.Object("Font", &TFontDialog::Font); }

TFontDialog::TFontDialog(TComponent* owner) : TCommonDialog(owner), FFont(std::make_unique<TFont>()) {}
TFontDialog::~TFontDialog() = default;

bool TFontDialog::Execute() {
  if (auto& hook = vn::vcl::Hook())
    if (std::optional<bool> answer = hook(this, nullptr)) return *answer;
  vn::vcl::EnsureQtApplication();
  QFontDialog dialog(vn::vcl::ToQFont(*FFont), ParentWindow());
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  DoShow();
  const bool ok = dialog.exec() == QDialog::Accepted;
  if (ok) {
    const QFont f = dialog.selectedFont();
    FFont->SetName(FromQt(f.family()));
    // Qt reports a pixel size of -1 for a font set in points. Pixels count as 96 per inch: 16 px
    // at 120 PixelsPerInch gives height -20, negative as GDI does for character height. Point
    // sizes are rounded, so 9.75 becomes 10.
    if (f.pixelSize() > 0)
      FFont->SetHeight(-MulDiv(f.pixelSize(), FFont->PixelsPerInch(), 96));
    else
      FFont->SetSize(static_cast<int>(f.pointSizeF() + 0.5));
    // Built from an empty set, so styles the user switched off are dropped.
    TFontStyles s;
    if (f.bold()) s.Include(fsBold);
    if (f.italic()) s.Include(fsItalic);
    if (f.underline()) s.Include(fsUnderline);
    if (f.strikeOut()) s.Include(fsStrikeOut);
    FFont->SetStyle(s);
  }
  DoClose();
  return ok;
}

// --- the folder chooser ----------------------------------------------------------------------

bool SelectDirectory(const AnsiString& Caption, const AnsiString& Root, AnsiString& Directory) {
  // The null dialog pointer tells the hook that this is the folder chooser, and the address lets
  // it fill in the result.
  if (auto& hook = vn::vcl::Hook())
    if (std::optional<bool> answer = hook(nullptr, &Directory)) return *answer;
  vn::vcl::EnsureQtApplication();
  QFileDialog dialog(QApplication::activeWindow(), ToQt(Caption));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  // Directory is both input and output: if set, it wins over Root as the starting folder, and it
  // is left untouched on cancel.
  const QString start = ToQt(Directory.empty() ? Root : Directory);
  if (!start.isEmpty()) dialog.setDirectory(start);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  Directory = FromQt(dialog.selectedFiles().first());
  return true;
}
