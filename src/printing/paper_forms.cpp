/*
 * Copies the name, size and ID of each printer form into a plain list, then searches that copy for
 * sizes. A failure before the loop leaves the list empty, a form that cannot be read is skipped,
 * and an exception drops even the forms already read.
 */
#include "printing/paper_forms.h"

#include <algorithm>

#include "platform/rtl/mbcs.h"
#include "printing/printer_configuration.h"

TPaperForms::TPaperForms() {
  try {
    IPtr<IqPrinterConfiguration> config;
    GetPrinterConfiguration(config);
    IPtr<IqPrinterForm> forms;
    if (!config || FAILED(config->GetForms(forms)) || !forms) return;
    IPtr<IqInterfaceArray> list;
    int32_t count = 0;
    if (FAILED(forms->GetFormList(list)) || !list || FAILED(list->GetCount(count))) return;
    for (int32_t i = 0; i < count; ++i) {
      IPtr<IqFormInfo> form;
      TPaperFormItem item;
      TPoint size{};
      int32_t id = 0;
      if (FAILED(forms->GetForm(i, form)) || !form || FAILED(form->GetName(item.Name)) ||
          FAILED(form->GetSize(size)) || FAILED(form->GetID(id)))
        continue;
      // At most 64 characters, never half of one.
      size_t bytes = 0;
      // Counts characters but adds up bytes, so 64 double-byte characters keep 128 bytes.
      for (int chars = 0; chars < 64 && bytes < item.Name.size(); ++chars)
        bytes += vn::SjisCharLen(item.Name, bytes);
      // A lead byte at the very end could carry the count past the string, hence the limit.
      item.Name.resize(std::min(bytes, item.Name.size()));
      item.Width = size.X;
      item.Height = size.Y;
      item.PaperID = static_cast<uint16_t>(id);
      // Skipped forms leave no gap, so an index in this list can differ from the printer's own
      // form index.
      FItems.push_back(std::move(item));
    }
  } catch (const Exception&) {
    // Without a printer the sizes are shown in millimetres.
    FItems.clear();
  }
}

// Width and height are not swapped: a 2100 x 2970 form is not found as 2970 x 2100.
int TPaperForms::IndexOfSize(int32_t Width, int32_t Height) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].Width == Width && FItems[i].Height == Height) return static_cast<int>(i);
  return -1;
}
