#pragma once
// The tag conversion commands: tags to a folder name, tags to a file name,
// file name to tags and the user conversions. Each opens the conversion
// dialog on its page; the page active when the dialog closes decides the
// conversion, applied to every row or the selected rows as one undo step.
// New folders and names are held in File_Dir and File_Name and take effect
// when the files are saved.
class QObject;
class TFormMain;

// Runs the conversion of the dialog page that `sender` (one of the four
// actions) names; another sender keeps the page shown last.
void ActionTagConvertExecute(TFormMain& form, QObject* sender);

// Binds the four conversion actions (BindThemes).
void BindConvertTheme(TFormMain& form);
