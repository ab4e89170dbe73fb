#pragma once
// The message-box handler that shows real dialogs (installed by the program at start).
void InstallMessageBoxHandler();
