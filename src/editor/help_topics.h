#pragma once
// The help contexts of the program's windows. data/help/contexts.js maps
// each number to its page of the help content; a window that gets a context
// gets a page there too (a test checks it).
constexpr int hcMainWindow = 5001;
constexpr int hcSheetWindow = 5002;
constexpr int hcLayoutWindow = 5003;
