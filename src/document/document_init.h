#pragma once
// Registration of the document module: its streamable classes, the default
// designer and the default ghost list. Idempotent.
void InitializeDocumentModule();
