#pragma once
// Pieces of user-interface state kept in one section of an INI file: string
// lists, the rows of a grid and the column widths of a grid. The caller passes
// the INI object and writes it to disk itself. An empty section or key stands
// for a name taken from the grid's Name. Lists and grid rows are read and
// written by settings/sectionrows.h (the layouts, the bounds on stored counts
// and the escaping of cell texts are described there).
#include "controls/gridmodel.h"
#include "platform/memini.h"
#include "platform/stringlist.h"

class QHeaderView;

TStringList& LoadStringsFromIni(const TMemIniFile& ini, TStringList& list, const QString& section);
void SaveStringsToIni(TMemIniFile& ini, const TStringList* list, const QString& section, bool quote);
void ClearAndSaveStringsToIni(TMemIniFile& ini, const TStringList* list, const QString& section, bool quote);

void LoadGridRowsFromIni(const TMemIniFile& ini, TGridModel& grid, QString section, int firstRow,
                         bool selectCurrent, bool adjustColumns);
void SaveGridRowsToIni(TMemIniFile& ini, TGridModel& grid, QString section, int firstRow, int columns, bool trim);

void LoadColWidthsFromIni(const TMemIniFile& ini, TGridModel& grid, QString section, QString key, bool fromStart);
QString SaveColWidthsToIni(TMemIniFile& ini, const TGridModel& grid, QString section, QString key, bool fromStart);

// The same on the maker's settings file (in VELKOR/ of the application-data
// folder), opened for the call; the save functions write the file.
void LoadGridRowsFromFile(TGridModel& grid, const QString& section, int firstRow, bool selectCurrent,
                          bool adjustColumns);
void SaveGridRowsToFile(TGridModel& grid, const QString& section, int firstRow, int columns, bool trim);
void LoadColWidthsFromFile(TGridModel& grid, const QString& section, const QString& key, bool fromStart);
QString SaveColWidthsToFile(const TGridModel& grid, const QString& section, const QString& key, bool fromStart);
QString UiStateFilePath();

void LoadHeaderWidthsFromIni(const TMemIniFile& ini, QHeaderView& header, QString section, QString key);
void SaveHeaderWidthsToIni(TMemIniFile& ini, const QHeaderView& header, QString section, QString key);

// Makes a data row current and scrolls it into view; errors are swallowed.
void SelectGridRow(TGridModel& grid, int row);
void TrimGridCells(TGridModel& grid);
void TrimStrings(TStringList& list);
// Gives the grid the font and a default row height of the text height + extra + 1.
void SetGridFont(TGridModel& grid, int extraHeight, const QFont* font);
