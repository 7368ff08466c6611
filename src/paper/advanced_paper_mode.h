#pragma once
// The paper dialogs' maintenance commands show while this is on; the main
// window's "用紙選択機能の拡張" switches it for the rest of the run.
inline bool AdvancedPaperMode = false;
