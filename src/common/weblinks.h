#pragma once
// Web pages in the user's browser, and the program's help.
#include <QString>
#include <QUrl>

// True when the text begins with "http" (lower case; "https" counts).
bool StartsWithHttp(const QString& text);
// The address as it is opened: "http://" put in front when it holds no "://";
// only http and https addresses without control characters or blanks are
// accepted (an invalid QUrl otherwise).
QUrl BrowserUrlFor(const QString& address);
// Opens the address in the desktop's browser; true when the browser was started.
bool OpenUrlInBrowser(const QString& address);
// Shows help: help file + topic in the browser when the help file setting is a
// web address, else the page of the help context (the contents for context 0).
void ShowHelpTopic(int helpContext, const QString& topic);
