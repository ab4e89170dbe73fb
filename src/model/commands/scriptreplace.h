#pragma once
// One section of the user's replace-rule list run over one cell's text.
#include "platform/stringlist.h"

#include <QString>

// Runs the rules of the section whose header is line `headerIndex` of `lines`
// over `text`, which the rules see with LF line ends. True when a rule
// replaced something; `text` then has every line end written as CR LF. False,
// with `text` as it was, when nothing was replaced or the section has no rule.
bool RunScriptOnCellText(QString& text, const TStringList& lines, int headerIndex);
