/*
 * Registers the paper, paper update and extra record classes in one call, so that component
 * streams naming them can be read back.
 */
#include "paper/extra_paper_info.h"
#include "paper/paper_info.h"
#include "paper/papers.h"
#include "platform/classes/class_registry.h"

namespace vn::paper {

void RegisterPaperClasses() {
  RegisterClasses({&TMatrixPaperInfo::StaticClass(), &TFreePaperInfo::StaticClass(), &TPaperUpdate::StaticClass(),
                   &TExPaperInfo::StaticClass(), &TImagePaperInfo::StaticClass(), &TExVardelInfo::StaticClass()});
}

}  // namespace vn::paper
