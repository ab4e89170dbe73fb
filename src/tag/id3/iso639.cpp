#include "tag/id3/iso639.h"

#include "platform/stringlist.h"

#include <QHash>

namespace {

// Lookups built once on first use; read-only afterwards.
struct LanguageLookups {
    QHash<QByteArray, int> byCode;
    QHash<QString, int> byName;   // lower-cased name -> first row
    QStringList names;            // distinct, sorted ignoring case
    LanguageLookups()
    {
        for (int i = 0; i < ISO_639_2Count; ++i) {
            byCode.insert(QByteArray(ISO_639_2Table[i].code), i);
            const QString name = QString::fromUtf8(ISO_639_2Table[i].name);
            if (!byName.contains(name.toLower())) {
                byName.insert(name.toLower(), i);
                names.append(name);
            }
        }
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }
};

const LanguageLookups& Lookups()
{
    static const LanguageLookups lookups;
    return lookups;
}

} // namespace

int ISO_639_2CodeToIndex(const QByteArray& code)
{
    return Lookups().byCode.value(code.toLower(), -1);
}

int ISO_639_2NameToIndex(const QString& name)
{
    return Lookups().byName.value(name.toLower(), -1);
}

bool ISO_639_2IsCode(const QByteArray& code)
{
    return code.size() == 3 && ISO_639_2CodeToIndex(code) >= 0;
}

QString ISO_639_2CodeToName(const QByteArray& code)
{
    if (code.size() != 3) return {};
    const int i = ISO_639_2CodeToIndex(code);
    return i < 0 ? QString() : QString::fromUtf8(ISO_639_2Table[i].name);
}

QByteArray ISO_639_2NameToCode(const QString& name)
{
    const int i = ISO_639_2NameToIndex(name);
    return i < 0 ? QByteArray() : QByteArray(ISO_639_2Table[i].code);
}

void ISO_639_2Names(TStringList& strings)
{
    strings.Clear();
    strings.AddStrings(Lookups().names);
}
