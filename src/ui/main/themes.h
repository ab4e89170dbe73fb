#pragma once
// The registration point of the command themes. Each theme folder of src/ui
// offers one function that binds its handlers to the window's actions by name
// (which enables them), connects its panes' signals and installs its seams;
// BindThemes calls them all while the window is created.
class TFormMain;

void BindThemes(TFormMain& form);
