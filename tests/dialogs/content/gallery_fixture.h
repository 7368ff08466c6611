#pragma once
// The galleries' and logo dialogs' tests: answering the dialog of one class
// when dialogs open one from another.
#include <QApplication>
#include <QTimer>
#include <functional>

#include "dialogs/dialog_test_support.h"

namespace vn::test {

// Once a T is the innermost modal form: Step, then leave it by How.
template <class T>
void AnswerModalOf(TDialogExit How, std::function<void(T*)> Step = {}, int Tries = 2000) {
  QTimer::singleShot(5, qApp, [How, Step = std::move(Step), Tries] {
    T* form = ModalDialog<T>();
    if (!form) {
      if (Tries > 0)
        AnswerModalOf<T>(How, Step, Tries - 1);
      else
        ADD_FAILURE() << "the awaited dialog did not show";
      return;
    }
    if (Step) Step(form);
    if (ModalForm() == form) LeaveModal(form, How);
  });
}

}  // namespace vn::test
