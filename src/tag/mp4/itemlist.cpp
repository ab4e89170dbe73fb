// Reading the top level of an MP4 file and its item list ("moov.udta.meta.ilst")
// into the tag exchange lines and the cover pictures.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "platform/textfile.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/brands.h"
#include "tag/mp4/tagmp4.h"

namespace {

// Whether a text item's bytes must be kept for a save that leaves its line
// alone, because writing the line would not give them back: a text that is no
// clean UTF-8 reads with replacement characters, and a lone CR (no line break
// to many readers) reads as CR LF and would be written so, adding a line feed.
bool KeepsRawBytes(QByteArrayView raw, const QString& value)
{
    for (qsizetype i = raw.indexOf('\r'); i >= 0; i = raw.indexOf('\r', i + 1))
        if (i + 1 == raw.size() || raw[i + 1] != '\n') return true;
    return value.contains(QChar::ReplacementCharacter) && !IsValidUtf8(raw.toByteArray());
}

} // namespace

void TVkTagMP4::CopyMoov(TStream& file, qint64 start, TMemoryStream& moov)
{
    file.SetPosition(start);
    TAtomSpan atom;
    bool overran = false;
    if (!ReadChildAtom(file, file.Size(), atom, &overran) || overran)
        throw EReadError(QStringLiteral("MP4: the \"moov\" atom runs past the end of the file \"%1\"").arg(FileName));
    file.SetPosition(start);
    moov = TMemoryStream(file.ReadBytes(qint64(atom.Size)));   // read once, straight into place
}

void TVkTagMP4::ReadTopLevelAtoms(int loadMode, TMemoryStream& moov, TStream& file)
{
    if (loadMode == 0) {
        FreeSpaceSize = 0;
        file.SetPosition(0);
        const qint64 end = file.Size();
        TAtomSpan atom;
        while (ReadChildAtom(file, end, atom)) {
            if (atom.Is("ftyp")) {
                char brand[4];
                if (atom.End - atom.Payload >= 4 && file.Read(brand, 4) == 4)
                    CodecInfoText = GetMP4BrandDescription(brand);
            } else if (atom.Is("free") || atom.Is("skip")) {
                FreeSpaceSize += quint32(atom.Size);
            } else if (atom.Is("moov")) {
                CopyMoov(file, atom.Start, moov);
            } else if (atom.Is("mdat") && atom.Size > 1024) {
                // Large media data: the rest of the file is not walked; a
                // "moov" behind it is found by the search below.
                break;
            }
            file.SetPosition(atom.End);
        }
    }
    if (moov.Size() == 0) {
        qint64 start = 0;
        if (FindAtom(file, "moov", 0, &start) > 8) CopyMoov(file, start, moov);
    }
}

void TVkTagMP4::ReadItemList(TMemoryStream& moov, bool picturesOnly)
{
    qint64 udtaStart = 0;
    const quint64 udtaSize = FindAtom(moov, "moov.udta", 0, &udtaStart);
    UdtaSize = quint32(udtaSize);
    if (udtaSize < 9) return;
    qint64 ilstStart = 0;
    const quint64 ilstSize = FindItemList(moov, udtaStart, &ilstStart);
    if (ilstSize == 0) return;
    const qint64 ilstEnd = ilstStart + qint64(ilstSize);

    // The item each line came from, to keep the items of a name read with
    // several values.
    struct TLineItem {
        qint64 Start, End;
    };
    QHash<QString, QList<TLineItem>> itemsOfName;
    TAtomSpan item;
    while (moov.Position() < ilstEnd && ReadChildAtom(moov, ilstEnd, item)) {
        QString name = MP4AtomNameFromBytes(item.Type);
        if (!picturesOnly || name == QLatin1String("covr")) {
            TAtomSpan child;
            while (moov.Position() < item.End && ReadChildAtom(moov, item.End, child)) {
                if (child.Is("data") && child.Size >= 17) {
                    const quint32 dataClass = quint32(ReadStreamInt(moov, 4, true)) & 0xFFFFFFu;
                    moov.Seek(4, soCurrent);   // locale
                    const qint64 valueStart = moov.Position();
                    const QString value = ReadItemValue(moov, name, dataClass, child.End);
                    QString line;   // in one piece, not through a temporary
                    line.reserve(name.size() + 1 + value.size());
                    line += name;
                    line += QLatin1Char('=');
                    line += value;
                    if (dataClass == 1) {
                        const QByteArrayView raw = QByteArrayView(moov.Bytes()).sliced(valueStart, child.End - valueStart);
                        if (KeepsRawBytes(raw, value)) RawTexts[line] << raw.toByteArray();
                    }
                    Tags.Add(line);
                    if (!picturesOnly && name != QLatin1String("covr")) itemsOfName[name] << TLineItem{item.Start, item.End};
                } else if ((child.Is("mean") || child.Is("name")) && child.Size >= 13) {
                    moov.Seek(4, soCurrent);   // version and flags
                    name += QLatin1Char(':') + ReadText(moov, child.End - moov.Position(), Latin1Encoding, child.End);
                }
                moov.SetPosition(child.End);
            }
        }
        moov.SetPosition(item.End);
    }
    for (auto it = itemsOfName.cbegin(); it != itemsOfName.cend(); ++it) {
        if (it->size() < 2) continue;
        QByteArray atoms;
        for (qsizetype k = 0; k < it->size(); ++k)
            if (k == 0 || (*it)[k].Start != (*it)[k - 1].Start)
                atoms += QByteArrayView(moov.Bytes()).sliced((*it)[k].Start, (*it)[k].End - (*it)[k].Start);
        RepeatedItems.insert(it.key(), {QString(), atoms});
    }
}

QString TVkTagMP4::ReadItemValue(TMemoryStream& moov, const QString& name, quint32 dataClass, qint64 end)
{
    const qint64 length = end - moov.Position();
    // Every data atom of the cover item is a picture, whatever class it
    // claims: other readers take one of the implicit class 0, or one labelled
    // wrongly, for the picture its bytes are (the class is found from them).
    if (name == QLatin1String("covr")) dataClass = 13;
    switch (dataClass) {
    case 0:
        if (name == QLatin1String("trkn") || name == QLatin1String("disk")) {
            if (length < 4) return QString();
            moov.Seek(2, soCurrent);
            const quint64 number = ReadStreamInt(moov, 2, true);
            const quint64 total = length >= 6 ? ReadStreamInt(moov, 2, true) : 0;
            QString text = QString::number(number);
            if (total > 0) text += QLatin1Char('/') + QString::number(total);
            return text;
        }
        if (name == QLatin1String("gnre")) {
            // Genre numbers count from 1; 0 lies outside the numbering and
            // gives no genre.
            if (length < 2) return QString();
            const quint64 g = ReadStreamInt(moov, 2, true);
            return g == 0 ? QString() : QStringLiteral("(%1)").arg(g - 1);
        }
        if (name == QLatin1String("purl") || name == QLatin1String("egid"))
            return ReadText(moov, length, Latin1Encoding, end);
        return QString();
    case 1:
        return ReadText(moov, length, TEncoding::UTF8(), end);
    case 12:   // GIF
    case 13:   // JPEG
    case 14:   // PNG
    case 27: { // BMP: every cover class is a picture, so a rewrite of the list keeps it
        // Only the cover item holds pictures. Picture data under another item
        // is a damaged item that the line cannot show; a save keeps it as it
        // is unless its value is given anew (see CopyItemList).
        if (name != QLatin1String("covr")) return QString();
        auto picture = std::make_unique<mp4METADATA_PICTURE>(&moov, qint32(length));
        const QString info = picture->GetInfoText();
        Pictures.push_back(std::move(picture));
        return info;
    }
    case 21: {
        if (length > 8) return QString();
        const quint64 value = ReadStreamInt(moov, int(length), true);
        // A media kind the table does not name is shown as its number, so
        // that a save writes it back unchanged.
        if (name == QLatin1String("stik") && !GetMP4MediaKindName(qint64(value)).isEmpty())
            return GetMP4MediaKindName(qint64(value));
        return QString::number(value);
    }
    default:
        return QString();
    }
}
