// The new "udta" atom of a save: "meta" with its handler and the item list
// built from the tag lines, the kept old items and the pictures, then the Nero
// atoms and the old user data atom's other children.
#include "common/streamroutines.h"
#include "tag/mp4/atomtable.h"
#include "tag/mp4/mp4writer.h"
#include "tag/mp4/tagmp4.h"

namespace {
const QString kGenreText = QStringLiteral("\u00A9gen");
}

void TMP4FileWriteThread::BuildUserData(TMemoryStream& output, TMemoryStream& oldMoov)
{
    // Fixed head: udta, meta (version and flags), hdlr "mdir" "appl", ilst.
    WriteStreamZeros(output, 4);
    output.WriteBytes("udta");
    WriteStreamZeros(output, 4);
    output.WriteBytes("meta");
    WriteStreamZeros(output, 4);
    WriteStreamInt(output, 34, 4, true);
    output.WriteBytes("hdlr");
    WriteStreamZeros(output, 8);
    output.WriteBytes("mdirappl");
    WriteStreamZeros(output, 10);
    WriteStreamZeros(output, 4);
    output.WriteBytes("ilst");

    TStringList freeformTypes, nero;
    TMemoryStream kept, payload, naming;
    CopyItemList(oldMoov, freeformTypes, kept);
    bool genreWritten = false;
    // Texts still as they were read go back as the bytes they were read from,
    // each kept byte string once.
    QHash<QString, QList<QByteArray>> rawTexts = TagObject->RawTexts;
    const auto takeRaw = [&rawTexts](const QString& line) {
        const auto kept = rawTexts.isEmpty() ? rawTexts.end() : rawTexts.find(line);
        return kept == rawTexts.end() || kept->isEmpty() ? QByteArray() : kept->takeFirst();
    };

    for (int i = 0; i < TagObject->Tags.Count(); ++i) {
        QString name = TagObject->Tags.Names(i);
        const int code = WriteFreeformItem(name, freeformTypes, naming);
        if (code < 0 || name == QLatin1String("covr") || name == QLatin1String("chpl")) continue;
        const QString value = TagObject->Tags.ValueFromIndex(i);
        QString fieldName = GetMP4AtomFieldName(name);
        payload.Clear();

        if (name == kGenreText || name == QLatin1String("gnre")) {
            if (genreWritten) continue;
            WriteGenreItem(name, value, fieldName, payload, nero);
            genreWritten = true;
        } else if (name == QLatin1String("trkn") || name == QLatin1String("disk")) {
            WriteNumberPairItem(name, value, fieldName, payload, nero);
        } else if (code == 1) {
            WriteTextItem(value, payload, takeRaw(TagObject->Tags[i]));
        } else if (name == QLatin1String("purl") || name == QLatin1String("egid")) {
            WriteLinkItem(value, payload);
        } else if (code % 1000 == 21 && code >= 1000 && code / 1000 <= 8) {
            WriteIntegerItem(name, value, code / 1000, payload);
        }
        if (!fieldName.isEmpty()) nero.Add(fieldName + QLatin1Char('=') + value);
        // Several values nobody changed: the item goes back as it was read.
        if (const QByteArray asRead = TagObject->ItemAtomsAsRead(i); !asRead.isEmpty()) {
            output.WriteBytes(asRead);
            continue;
        }
        if (payload.Size() < 1) continue;

        // An item's type field is four bytes; any other name cannot be written.
        if (naming.Size() == 0 && TagObject->Latin1Encoding->GetBytes(name).size() != 4) continue;
        WriteStreamInt(output, quint32(payload.Size() + naming.Size() + 16), 4, true);
        if (naming.Size() > 0) {
            output.WriteBytes("----");
            output.WriteBytes(naming.Bytes());
        } else {
            TagObject->WriteAtomText(name, TagObject->Latin1Encoding, &output, 255, 0);
        }
        WriteStreamInt(output, quint32(payload.Size() + 8), 4, true);
        output.WriteBytes("data");
        output.WriteBytes(payload.Bytes());
    }
    if (kept.Size() > 0) output.WriteBytes(kept.Bytes());
    WriteCoverItem(output);

    // "meta" and "ilst" end together at the end of the item list.
    const qint64 end = output.Size();
    output.SetPosition(8);
    WriteStreamInt(output, quint32(end - 8), 4, true);
    output.SetPosition(54);
    WriteStreamInt(output, quint32(end - 54), 4, true);

    WriteNeroData(&nero, output, &oldMoov);
    output.SetPosition(0);
    WriteStreamInt(output, quint32(output.Size()), 4, true);
    TagObject->UdtaSize = quint32(output.Size());
}

void TMP4FileWriteThread::WriteCoverItem(TMemoryStream& output)
{
    if (TagObject->Pictures.empty()) return;
    quint64 size = 8;
    for (const auto& p : TagObject->Pictures) size += quint64(p->Data.Bytes().size()) + 16;
    WriteStreamInt(output, quint32(size), 4, true);
    output.WriteBytes("covr");
    for (const auto& p : TagObject->Pictures) {
        WriteStreamInt(output, quint32(p->Data.Bytes().size() + 16), 4, true);
        output.WriteBytes("data");
        WriteItemPayloadHead(output, quint32(p->DataType));
        output.WriteBytes(p->Data.Bytes());
    }
}
