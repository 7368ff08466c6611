#pragma once
// Registration of the layout module: its streamable classes, the default
// designer and the default ghost list. Idempotent.
void InitializeLayoutModule();
