#pragma once
// Registration of the document module above the papers: the document's
// streamable classes. Idempotent; call after the lower modules' init.
void InitializeLabelModule();
