/*
 * Runs the rules on an LF copy and writes it back with CR LF ends only when the rules report a
 * replacement.
 */
#include "model/commands/scriptreplace.h"

#include "common/replacerules.h"

bool RunScriptOnCellText(QString& text, const TStringList& lines, int headerIndex)
{
    QString work = text;
    work.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (RunReplaceRules(work, lines, headerIndex, false) <= 0) return false;
    work.replace(QChar('\n'), QStringLiteral("\r\n"));
    text = work;
    return true;
}
