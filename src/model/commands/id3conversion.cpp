/*
 * Turns the ID3 dialog's numbered choices into values of the Tag_Style, ID3v2_Encoding and
 * ID3v2_Unsync keys of a tag model. A choice of 0 leaves its key alone; the others are set through
 * setKey, which lists a key only when the model's SetTagValue reports success.
 */
#include "model/commands/id3conversion.h"

#include "model/frames/id3framevalues.h"
#include "model/taglist.h"

namespace {

const QString kTagStyle = QStringLiteral("Tag_Style");
const QString kEncoding = QStringLiteral("ID3v2_Encoding");
const QString kUnsync = QStringLiteral("ID3v2_Unsync");

bool setKey(TTagList& model, const QString& key, QString value, QStringList& changed)
{
    if (!model.SetTagValue(key, value)) return false;
    changed << key;
    return true;
}

} // namespace

QString RemoveID3v1Mark(const QString& style, bool* had)
{
    const qsizetype at = style.indexOf(QLatin1String("v1"));
    // A "v1" at index 0 is no mark; in "v2.3;v1" the "v1" at 5 goes with the ";" before it,
    // leaving "v2.3".
    const bool mark = at >= 1;
    if (had) *had = mark;
    if (!mark) return style;
    QString out = style;
    out.remove(at - 1, 3);
    return out;
}

QString ConvertedTagStyle(const QString& style, const TID3ConvertChoices& choices)
{
    bool hadV1 = false;
    QString value = RemoveID3v1Mark(style, &hadV1);
    const bool wantV1 = choices.V1Tag == 1 ? true : choices.V1Tag == 2 ? false : hadV1;
    // Version 0 keeps the style without its mark; the mark is then added back when wanted.
    if (choices.Version == 1) value = QStringLiteral("Erase");
    else if (choices.Version == 2) value = QStringLiteral("v2.3");
    else if (choices.Version == 3) value = QStringLiteral("v2.4");
    if (wantV1) value += QStringLiteral(";v1");
    return value;
}

QString EncodingChoiceValue(int encoding)
{
    switch (encoding) {
    case 1: return QStringLiteral("ISO-8859-1");
    case 2: return QStringLiteral("UTF-16");
    case 3: return QStringLiteral("UTF-16BE");
    case 4: return QStringLiteral("UTF-8");
    case 5: return kID3AutoEncodingText;
    default: return QString();
    }
}

QStringList ApplyID3Conversion(TTagList& model, const TID3ConvertChoices& choices)
{
    QStringList changed;
    // Models whose Kind has a low byte other than 1 are left unchanged, with an empty list.
    if ((model.Kind & 0xFF) != 1) return changed;
    if (choices.Version != 0 || choices.V1Tag != 0)
        setKey(model, kTagStyle, ConvertedTagStyle(model.Values(kTagStyle), choices), changed);
    if (choices.Encoding != 0) setKey(model, kEncoding, EncodingChoiceValue(choices.Encoding), changed);
    if (choices.Unsync != 0) setKey(model, kUnsync, choices.Unsync == 1 ? kID3UnsyncText : QString(), changed);
    return changed;
}
