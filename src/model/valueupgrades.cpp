// Keeping the ID3v2.3 and ID3v2.4 forms of one fact in step in a tag model:
// the recording date (TYER/TDAT/TIME and TDRC), the original release year
// (TORY and TDOR) and the involved-people list (IPLS and TIPL).
#include "model/dateframes.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

static bool editable(const TTagList& model, const char* id)
{
    const TTagFrame* f = FindTagFrameById(QString::fromLatin1(id));
    return f && IsFrameEditableFor(*f, &model, false);
}

void TTagList::MergeDateFrames(bool onlyDeriveParts)
{
    const TDateParts p = ConvertDateFrames(*this, onlyDeriveParts);
    SetValues(QStringLiteral("TDAT"), p.DayMonth);
    SetValues(QStringLiteral("TYER"), p.Year);
    SetValues(QStringLiteral("TIME"), p.HourMinute);
    if ((Kind == 0x0201 || Kind == 0x0301) && !onlyDeriveParts) SetValues(QStringLiteral("TDRC"), TimeStampOf(p));
}

void TTagList::TakeDateFramesOfOtherVersion()
{
    const QString tory = Values(QStringLiteral("TORY"));
    const QString tdor = Values(QStringLiteral("TDOR"));
    if (Kind == 0x0401) {
        if (Values(QStringLiteral("TDRC")).isEmpty()) {
            const QString stamp = TimeStampOf(DateFromYearFrames(*this));
            if (!stamp.isEmpty()) SetValues(QStringLiteral("TDRC"), stamp);
        }
        if (tdor.isEmpty() && tory.size() == 4) SetValues(QStringLiteral("TDOR"), tory);
    } else if (Kind == 0x0201 || Kind == 0x0301) {
        if (tory.isEmpty() && tdor.size() >= 4) SetValues(QStringLiteral("TORY"), tdor.left(4));
    }
}

void TTagList::ConvertOriginalYear()
{
    const QString tory = Values(QStringLiteral("TORY"));
    const QString tdor = Values(QStringLiteral("TDOR"));
    if (editable(*this, "TORY")) {
        if (tory.size() == 4) SetValues(QStringLiteral("TDOR"), tory + QStringLiteral("-01-01"));
    } else if (editable(*this, "TDOR") && tdor.size() >= 4) {
        SetValues(QStringLiteral("TORY"), tdor.left(4));
    }
}

void TTagList::ConvertPeopleList(const QString& frameId)
{
    // After an edit the edited list is the value as it stands, even when it was
    // emptied; falling back to the companion would bring a cleared list back.
    QString value;
    if (frameId.contains(QLatin1String("IPL")))
        value = Values(frameId);
    else
        value = GetFrameValueOrRelated(*this, Kind == 0x0401 ? QStringLiteral("IPLS") : QStringLiteral("TIPL"));
    if (Values(QStringLiteral("TIPL")) != value) SetValues(QStringLiteral("TIPL"), value);
    if (Values(QStringLiteral("IPLS")) != value) SetValues(QStringLiteral("IPLS"), value);
}
