#pragma once
// Comparison of dotted version texts such as "1.3.7.1", field by field as numbers.
#include <QString>

// True when `candidate` is newer than `reference`. An empty reference stands for
// the running program's own file version. Fields that are not decimal integers
// count as -1; the reference is padded with "0" fields to the candidate's length.
bool IsNewerVersion(const QString& candidate, const QString& reference);
