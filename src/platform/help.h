#pragma once
// Help: each help context number has an HTML page "<context>.html" in the help
// folder (resources/help beside the program or in the source tree); the page
// opens in the browser. Contexts without a page open "index.html".
#include <QString>

QString HelpFolder();
QString HelpPageFor(int helpContext);
bool ShowHelpContext(int helpContext);
// Nothing to close: the browser owns the page.
inline void CloseHelpWindow() {}
