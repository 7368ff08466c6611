#include "label/label_init.h"

#include "label/document.h"
#include "paper/extra_paper_info.h"

void InitializeLabelModule() {
  vn::label::RegisterDocumentClasses();
  // The paper module makes paper images from a document file through us.
  SetPaperImagesFromDocument([](const AnsiString& FileName, TImagePaperInfo& Info) {
    TLabelData doc;
    doc.LoadFromFile(FileName);
    const TPaperInfo* paper = doc.GetPaperInfo();
    MakePaperImages(Info, doc.SeparatelyDesign(), paper ? paper->GetFaceCount() : 0,
                    [&doc](int Position, TDOList& List) { doc.ReadLabelObjects(Position, List); });
  });
}
