#pragma once
// The options theme of the main window: the options dialog and the shortcut
// editor, their commands, the stored shortcuts put into effect at start, and
// the options, the dialog's window state and the shortcuts written at the end
// of the run.
class TFormMain;
class TOptionDlg;
class TShortCutEditDlg;

void BindOptionsTheme(TFormMain& form);
// The dialogs of a window (created when first asked for).
TOptionDlg* OptionDlgOf(TFormMain& form);
TShortCutEditDlg* ShortCutEditDlgOf(TFormMain& form);
