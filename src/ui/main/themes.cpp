/*
 * Hands the main form to each theme's binding function in turn, one call per theme, all on the
 * same form.
 */
#include "ui/main/themes.h"

#include "ui/clipboard/tableclipboard.h"
#include "ui/commands/convertcommands.h"
#include "ui/convert/convertcommand.h"
#include "ui/dragdrop/windowdrops.h"
#include "ui/edit/celledit.h"
#include "ui/editors/celleditors.h"
#include "ui/files/filebrowser.h"
#include "ui/filters/filterviews.h"
#include "ui/findreplace/formfindreplace.h"
#include "ui/main/formmain.h"
#include "ui/options/optionstheme.h"
#include "ui/panels/infopanel.h"
#include "ui/picturedialog/modpicturedlg.h"
#include "ui/pictures/artworkpanel.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"
#include "ui/tagmap/tagmapdlg.h"

// Add one line per theme: its binding function, declared in its own folder.
void BindThemes(TFormMain& form)
{
    // A command that no theme here binds stays disabled, since UpdateColumnActions checks
    // Actions->IsBound before enabling it.
    BindFilesTheme(form);
    BindTagTable(form);
    BindTagMapTheme(form);
    BindEditTheme(form);
    BindPicturesTheme(form);
    BindPictureDialogTheme(form);
    BindPanelsTheme(form);
    BindSaveTheme(form);
    BindEditorsTheme(form);
    BindFiltersTheme(form);
    BindClipboardTheme(form);
    BindConvertTheme(form);
    BindFindReplaceTheme(form);
    BindDragDropTheme(form);
    BindConvertCommands(form);
    // This theme supplies Hooks.ShowOptionDialog, which ActionOptionExecute calls to show the
    // options dialog before it reapplies the options.
    BindOptionsTheme(form);
}
