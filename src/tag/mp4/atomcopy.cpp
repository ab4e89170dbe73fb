// Atoms of the old movie atom that a save copies whole into the new one keep
// their size fields, so those fields must say exactly the bytes copied: an atom
// cut short by its parent, or one whose size says "to the end" (which only a
// top-level atom may say), would swallow or cut off what follows it in the new
// file. A list the save copies from must also hold nothing but its atoms, or
// what stands behind the damage would be dropped without a word. Either way
// the movie atom is damaged: the save is refused and the file stays as it is.
#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/mp4writer.h"

void CheckWholeAtom(TStream& stream, const TAtomSpan& atom)
{
    const qint64 at = stream.Position();
    stream.SetPosition(atom.Start);
    quint64 declared = ReadStreamInt(stream, 4, true);
    if (declared == 1) {
        stream.SetPosition(atom.Start + 8);
        declared = ReadStreamInt(stream, 8, true);
    }
    if (declared != quint64(atom.End - atom.Start))
        throw EFormatError(QStringLiteral("MP4: the atom \"%1\" at byte %2 does not end where its size says")
                               .arg(QString::fromLatin1(atom.Type, 4))
                               .arg(atom.Start));
    stream.SetPosition(at);
}

QByteArray CopyWholeAtom(TStream& stream, const TAtomSpan& atom)
{
    CheckWholeAtom(stream, atom);
    stream.SetPosition(atom.Start);
    return stream.ReadBytes(atom.End - atom.Start);
}

void CheckChildrenFill(TStream& stream, qint64 lastEnd, qint64 parentEnd)
{
    const qint64 rest = parentEnd - lastEnd;
    // A few zero bytes close some lists (a QuickTime user data atom ends so).
    bool zeros = rest < 8;
    if (zeros && rest > 0) {
        stream.SetPosition(lastEnd);
        for (char c : stream.ReadBytes(rest)) zeros = zeros && c == 0;
    }
    if (!zeros)
        throw EFormatError(QStringLiteral("MP4: %1 bytes at byte %2 of the movie atom are no atom").arg(rest).arg(lastEnd));
}
