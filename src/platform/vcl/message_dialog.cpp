#include "platform/vcl/message_dialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/vcl/application.h"

namespace {

vn::vcl::TMessageDlgHook& Hook() {
  static vn::vcl::TMessageDlgHook hook;
  return hook;
}

QMessageBox::StandardButton QtButton(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::YesToAll;  // relabelled below
    case mbNoToAll: return QMessageBox::NoToAll;
    case mbYesToAll: return QMessageBox::SaveAll;  // relabelled below
    case mbHelp: return QMessageBox::Help;
  }
  return QMessageBox::NoButton;
}

}  // namespace

TModalResult ModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrNone;
  }
  return mrNone;
}

TModalResult MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, const TMsgDlgButtons& Buttons,
                        int /*HelpCtx*/) {
  if (Hook()) return Hook()({Msg, DlgType, Buttons});
  vn::vcl::EnsureQtApplication();
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(QString::fromStdString(vn::SjisToUtf8(Application->Title())));
  box.setText(QString::fromStdString(vn::SjisToUtf8(Msg)));
  switch (DlgType) {
    case mtWarning: box.setIcon(QMessageBox::Warning); break;
    case mtError: box.setIcon(QMessageBox::Critical); break;
    case mtInformation: box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: box.setIcon(QMessageBox::Question); break;
    case mtCustom: break;
  }
  std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> map;
  bool hasCancel = false;
  for (TMsgDlgBtn b : Buttons) {
    QAbstractButton* button = box.addButton(QtButton(b));
    if (!button) continue;
    if (b == mbAll) button->setText(QObject::tr("&All"));
    if (b == mbYesToAll) button->setText(QObject::tr("Yes to &All"));
    map.emplace_back(button, b);
    hasCancel = hasCancel || b == mbCancel;
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (auto& [button, kind] : map)
    if (button == clicked) return ModalResultOf(kind);
  return hasCancel ? mrCancel : mrNone;
}

namespace vn::vcl {
TMessageDlgHook SetMessageDlgHook(TMessageDlgHook hook) {
  TMessageDlgHook old = std::move(Hook());
  Hook() = std::move(hook);
  return old;
}
}  // namespace vn::vcl
