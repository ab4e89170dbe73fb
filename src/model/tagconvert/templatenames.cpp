/*
 * Builds the set of placeholder names a conversion template may use: the six fixed names, then one
 * "%key%" per frame-table row. An ordered list is kept for display, and a case-folded copy answers
 * membership tests.
 */
#include "model/tagconvert/templatenames.h"
#include "model/frames/frametable.h"

QStringList FixedTemplateNames()
{
    return {QStringLiteral("%DATE%"), QStringLiteral("%YYYYMM%"), QStringLiteral("%YYYY%"),
            QStringLiteral("%MM%"),   QStringLiteral("%DD%"),     QStringLiteral("%File_Ext%")};
}

TTemplateNames::TTemplateNames(const QStringList& names) : FNames(names)
{
    FFolded.reserve(names.size());
    // Case folding keeps lengths and matches the case-insensitive comparison
    // that tag-model keys use, also for letters outside ASCII.
    for (const QString& n : names) FFolded.insert(n.toCaseFolded());
}

TTemplateNames TTemplateNames::FromFrameTable(const TFrameTable& table)
{
    QStringList names = FixedTemplateNames();
    // Rows run from 1 through RowCount inclusive. Each key gets its "%" signs here, so ContainsKey
    // compares whole names such as "%TIT2%".
    for (int r = 1; r <= table.RowCount(); ++r) names << QChar('%') + table.Row(r).Key + QChar('%');
    return TTemplateNames(names);
}

TTemplateNames TTemplateNames::FromCurrentFrameTable()
{
    const auto table = CurrentFrameTable();
    return table ? FromFrameTable(*table) : TTemplateNames(FixedTemplateNames());
}

bool TTemplateNames::ContainsKey(QStringView key) const
{
    QString name;
    name.reserve(key.size() + 2);
    name += QChar('%');
    name += key;
    name += QChar('%');
    return FFolded.contains(name.toCaseFolded());
}
