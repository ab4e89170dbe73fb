// What the new item list takes over from the old one: items the tag lines
// cannot express, copied byte for byte, and the data type of every freeform
// item, so that a freeform line is written back in its old type.
#include "common/streamroutines.h"
#include "platform/strutils.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

namespace {

// Data classes a tag line can carry and write back unchanged: UTF-8 text, and
// big-endian integers of 1 to 8 bytes.
bool LineCanHold(quint32 dataClass, qint64 valueBytes)
{
    return dataClass == 1 || (dataClass == 21 && valueBytes >= 1 && valueBytes <= 8);
}

bool IsPictureClass(quint32 dataClass)
{
    return dataClass == 12 || dataClass == 13 || dataClass == 14 || dataClass == 27;
}

// Whether an item other than the cover holds picture data: the reader gives it
// no value, and such an item could only be written back as it is.
bool HoldsPictureData(TMemoryStream& moov, const TAtomSpan& item)
{
    bool found = false;
    TAtomSpan child;
    moov.SetPosition(item.Payload);
    while (ReadChildAtom(moov, item.End, child)) {
        if (child.Is("data") && child.End - child.Payload >= 8 && IsPictureClass(quint32(ReadStreamInt(moov, 4, true)) & 0xFFFFFFu))
            found = true;
        moov.SetPosition(child.End);
    }
    moov.SetPosition(item.Payload);
    return found;
}

} // namespace

void TMP4FileWriteThread::CopyItemList(TMemoryStream& oldMoov, TStringList& freeformTypes, TMemoryStream& kept)
{
    qint64 udtaStart = 0, start = 0;
    if (FindAtom(oldMoov, "moov.udta", 0, &udtaStart) == 0 && FindAtom(oldMoov, "udta", 0, &udtaStart) == 0) return;
    const quint64 size = FindItemList(oldMoov, udtaStart, &start);
    if (size == 0) return;
    const qint64 end = start + qint64(size);
    TAtomSpan item;
    qint64 last = oldMoov.Position();
    while (ReadChildAtom(oldMoov, end, item)) {
        CheckWholeAtom(oldMoov, item);
        last = item.End;
        const QString name = MP4AtomNameFromBytes(item.Type);
        bool keep = false;
        if (name == QLatin1String("----")) {
            QString fullName = name;
            int code = -1;
            bool named = false, expressible = true;
            TAtomSpan child;
            while (ReadChildAtom(oldMoov, item.End, child)) {
                if ((child.Is("mean") || child.Is("name")) && child.End - child.Payload >= 4) {
                    oldMoov.Seek(4, soCurrent);
                    const QByteArray text = oldMoov.ReadBytes(child.End - oldMoov.Position());
                    fullName += QLatin1Char(':') + TagObject->Latin1Encoding->GetString(text);
                    named = child.Is("name");
                } else if (child.Is("data") && child.End - child.Payload >= 8) {
                    const quint32 dataClass = quint32(ReadStreamInt(oldMoov, 4, true)) & 0xFFFFFFu;
                    const qint64 valueBytes = child.End - child.Payload - 8;
                    code = dataClass == 21 ? int(valueBytes * 1000 + 21) : int(dataClass);
                    if (!named || !LineCanHold(dataClass, valueBytes)) expressible = false;
                } else {
                    expressible = false;
                }
                oldMoov.SetPosition(child.End);
            }
            // An item whose value a tag line cannot hold (binary data, a
            // missing name) stays as it is; its line is then not written.
            keep = !expressible || code < 0;
            freeformTypes.Add(fullName + QLatin1Char('=') + QString::number(keep ? -1 : code));
        } else {
            // A damaged item the tag lines show empty stays unless a value replaces it.
            keep = GetMP4AtomDataType(name) < 0 ||
                   (name != QLatin1String("covr") && TagObject->Tags.Values(name).isEmpty() && HoldsPictureData(oldMoov, item));
        }
        if (keep) kept.WriteBytes(CopyWholeAtom(oldMoov, item));
        oldMoov.SetPosition(item.End);
    }
    CheckChildrenFill(oldMoov, last, end);
}

int TMP4FileWriteThread::WriteFreeformItem(const QString& name, const TStringList& freeformTypes,
                                           TMemoryStream& naming)
{
    naming.Clear();
    if (!name.startsWith(QLatin1String("----"))) return GetMP4AtomDataType(name);
    QString s = name;
    s.replace(QLatin1Char(';'), QLatin1Char(':'));
    const qsizetype first = s.indexOf(QLatin1Char(':'));
    const qsizetype second = first < 0 ? -1 : s.indexOf(QLatin1Char(':'), first + 1);
    // Without a mean and a name the item could only be written with a type
    // field of the wrong length.
    if (first != 4 || second < 0) return -1;
    const QString mean = s.mid(first + 1, second - first - 1), itemName = s.mid(second + 1);
    if (itemName.compare(QLatin1String("undedined"), Qt::CaseInsensitive) == 0) return -1;
    for (const auto& [type, text] : {std::pair{"mean", mean}, std::pair{"name", itemName}}) {
        const qint32 length =
            WriteStreamText(text, TagObject->Latin1Encoding, nullptr, 0, true, &TagObject->WorkStream, &TagObject->WorkList, false);
        WriteStreamInt(naming, quint32(length + 12), 4, true);
        naming.WriteBytes(type);
        WriteStreamZeros(naming, 4);
        WriteStreamTextNoPrefix(text, TagObject->Latin1Encoding, naming, &TagObject->WorkStream, &TagObject->WorkList, false);
    }
    const int at = freeformTypes.IndexOfName(name);
    return at < 0 ? 1 : StrToIntDef(freeformTypes.ValueFromIndex(at), 1);
}
