#pragma once
// The option store: loading every option from the settings file, writing it
// back, and the current options as an immutable snapshot.
//
// The main thread owns the editable TOptions (the options dialog edits a copy
// and publishes it); every other reader, worker threads included, takes
// CurrentOptions() once and reads that value, which never changes under it.
#include "settings/options.h"

#include <QList>
#include <memory>

class TMemIniFile;

inline const QString kSectionOption = QStringLiteral("option");
inline const QString kSectionTagSelectDlg = QStringLiteral("TagSelectDlg");
inline const QString kSectionStrGridMP3 = QStringLiteral("StrGridMP3");

// String-table entries of the notices of the two mutually exclusive options.
enum TOptionNotice {
    // Reading through the tag cache was switched on: editing modification times is switched off.
    onEditMTIMEDisabled = 608,
    // Editing modification times was switched on: reading through the tag cache is switched off.
    onUseHistoryDisabled = 609,
};

// The text of a notice.
QString OptionNoticeText(int notice);

// Setting one of the mutually exclusive options as a click on its box does:
// when the value changes and both end up on, the other option is switched
// off and the notice to show is appended to `notices`.
void SetUseHistory(TOptions& options, bool value, QList<int>& notices);
void SetEditMTIME(TOptions& options, bool value, QList<int>& notices);
void SetMTIMEnochange(TOptions& options, bool value, QList<int>& notices);

// Reads every option into `options`. Keys whose default is "the current
// value" keep what `options` holds when they are missing. Returns the notices
// the mutually exclusive options raised while loading (for the dialog to show).
QList<int> LoadOptions(const TMemIniFile& ini, TOptions& options);
// Writes every option. Keys already present keep their place.
void SaveOptions(TMemIniFile& ini, const TOptions& options);
// The store as created at start-up: the delimiter of the run ("delimiter",
// "⏎" when missing or empty), then every option.
TOptions CreateOptions(const TMemIniFile& ini, QList<int>* notices = nullptr);

// The options dialog's own window state in section "option".
struct TOptionDialogState {
    int Width = 0;
    int Height = 0;
    int LeftWidth = 0;     // width of the page tree
    int LastPageIdx = 0;   // page shown last
    bool operator==(const TOptionDialogState&) const = default;
};
// `current` gives the defaults of the sizes; a page index outside 0 .. pageCount-1 gives 0.
TOptionDialogState ReadOptionDialogState(const TMemIniFile& ini, const TOptionDialogState& current, int pageCount);
// Writes the window state, then "delimiter" from the text the dialog shows.
void WriteOptionDialogState(TMemIniFile& ini, const TOptionDialogState& state, const QString& editDelim);

// The current options. Before anything is published: the built-in options.
std::shared_ptr<const TOptions> CurrentOptions();
// Makes `options` the current options (main thread).
void PublishOptions(const TOptions& options);
