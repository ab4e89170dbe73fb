#pragma once
// The ISO 639-2 language codes (three lowercase letters) with their English names.
#include <QByteArray>
#include <QString>

class TStringList;

struct TIso639Row { const char* code; const char* name; };
extern const TIso639Row ISO_639_2Table[];   // ascending code order
extern const int ISO_639_2Count;

// Row of a code (any case), -1 when not in the table.
int ISO_639_2CodeToIndex(const QByteArray& code);
// Row of the first row with that name (case-insensitive), -1 when none.
int ISO_639_2NameToIndex(const QString& name);
bool ISO_639_2IsCode(const QByteArray& code);
QString ISO_639_2CodeToName(const QByteArray& code);
QByteArray ISO_639_2NameToCode(const QString& name);
// The distinct names in alphabetical order.
void ISO_639_2Names(TStringList& strings);
