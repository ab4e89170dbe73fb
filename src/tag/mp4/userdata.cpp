// Copying a file's whole user-data atom, and merging another tag object's
// values and pictures into this one.
#include "platform/exceptions.h"
#include "tag/mp4/atoms.h"
#include "tag/mp4/tagmp4.h"

// Copies the whole "moov.udta" atom, head included, from the start offset FindAtom reports; a size
// below 9 (0 when the atom is absent) or any Exception while opening or reading gives false.
bool TVkTagMP4::CopyUserData(TStream& destination)
{
    if (FileName.isEmpty()) return false;
    try {
        TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
        qint64 start = 0;
        const quint64 size = FindAtom(file, "moov.udta", 0, &start);
        if (size < 9) return false;
        file.SetPosition(start);
        destination.CopyFrom(file, qint64(size));
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Two pictures count as equal when GetInfoText gives the same text; their bytes are not compared.
bool TVkTagMP4::PicturesEqual(const mp4METADATA_PICTURE& a, const mp4METADATA_PICTURE& b)
{
    return a.GetInfoText() == b.GetInfoText();
}

void TVkTagMP4::Assign(const TVkTagMP4& other)
{
    // Only lines with both a name and a non-empty value are merged, so an empty value in other
    // never clears one here.
    const TStringList lines = other.Tags;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString name = lines.Names(i), value = lines.ValueFromIndex(i);
        if (!name.isEmpty() && !value.isEmpty()) Tags.SetValues(name, value);
    }
    // Pictures from other are checked only against those held before the merge, so two equal ones
    // in other are both added.
    const size_t own = Pictures.size();
    for (const auto& picture : other.Pictures) {
        bool present = false;
        for (size_t i = 0; i < own && !present; ++i) present = PicturesEqual(*Pictures[i], *picture);
        if (!present) Pictures.push_back(std::make_unique<mp4METADATA_PICTURE>(picture.get()));
    }
}
