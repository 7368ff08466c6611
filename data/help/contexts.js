// The help context numbers of the program's windows and the page of each.
// A window that gets a context gets a line here (a test checks it).
var VN_HELP_CONTEXTS = {
  5001: "main-window.html",
  5002: "sheet-window.html",
  5003: "layout-window.html",
  5005: "picture-sources.html",
  5012: "arrange.html",
  5013: "arrange.html",
  5015: "environment.html",
  5016: "arrange.html",
  5019: "picture-sources.html",
  5026: "papers.html",
  5027: "papers.html",
  5030: "profiles.html",
  5054: "photo-frames.html",
  5065: "printer-setting.html",
  8010: "profile-csv.html",
  8013: "picture-sources.html",
  8015: "profiles.html",
  8019: "profiles.html",
  8020: "profiles.html",
};
