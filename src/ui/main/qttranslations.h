#pragma once
// Qt's own texts — the standard buttons of message boxes and button boxes, the
// file, colour and font dialogs, the context menus of edit boxes — in the
// program's language, so they match the program's own Japanese texts.

// Installs Qt's Japanese catalogue into the application once. False when the
// catalogue is not installed (Qt then shows its built-in English texts).
bool InstallQtTranslations();
