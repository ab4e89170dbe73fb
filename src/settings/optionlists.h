#pragma once
// The list and grid options: the file-name character table, the frequent
// replacements, the association table, the script replacements and the genre
// lists, with their built-in contents and the settings sections that hold them.
#include "settings/options.h"

class TMemIniFile;

// Section names.
inline const QString kSectionInvalidChar = QStringLiteral("invalidChar");
inline const QString kSectionUserReplace = QStringLiteral("StrGridUserReplace");
inline const QString kSectionAssociate = QStringLiteral("StrGridAssociate");
inline const QString kSectionScriptReplace = QStringLiteral("ScriptReplace");
inline const QString kSectionGenreList = QStringLiteral("GenreList");
inline const QString kSectionUserGenreList = QStringLiteral("UserGenreList");

// Columns of the association table.
enum TAssociateColumn { acHandle = 0, acExtension = 1, acModifier = 2, acProgram = 3, acArguments = 4 };
// The modifier keys the association table offers.
QStringList AssociateModifiers();

// The grids as they are before anything is loaded (header row and built-in rows).
TOptionGrid DefaultFilenameCharGrid();
TOptionGrid DefaultUserReplaceGrid();
TOptionGrid DefaultAssociateGrid();
// The 80 ID3v1 genres (numbers 0 to 79) in number order, all checked.
QList<TCheckItem> DefaultGenreList();

// Loading, each into the current value (which some rules keep).
void LoadFilenameCharGrid(const TMemIniFile& ini, TOptionGrid& grid);
void LoadUserReplaceGrid(const TMemIniFile& ini, TOptionGrid& grid);
void LoadAssociateGrid(const TMemIniFile& ini, TOptionGrid& grid);
void LoadScriptReplace(const TMemIniFile& ini, QStringList& lines);
void LoadGenreList(const TMemIniFile& ini, QList<TCheckItem>& genres);
void LoadUserGenreList(const TMemIniFile& ini, QStringList& lines);

void SaveFilenameCharGrid(TMemIniFile& ini, const TOptionGrid& grid);
void SaveUserReplaceGrid(TMemIniFile& ini, const TOptionGrid& grid);
// Column widths first, then the rows.
void SaveAssociateGrid(TMemIniFile& ini, const TOptionGrid& grid);
void SaveScriptReplace(TMemIniFile& ini, const QStringList& lines);
void SaveGenreList(TMemIniFile& ini, const QList<TCheckItem>& genres);
void SaveUserGenreList(TMemIniFile& ini, const QStringList& lines);
