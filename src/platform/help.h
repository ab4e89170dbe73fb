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

// The application's help file setting: a local help folder or page, or a web
// address (then topics are appended to it). Empty = the help folder.
QString ApplicationHelpFile();
void SetApplicationHelpFile(const QString& helpFile);
