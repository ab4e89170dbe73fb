/*
 * Carries a typed cell value into a file's tag model: PrepareCellValue applies the table's
 * conversions, CheckTagValue refuses values a field cannot hold and normalises time stamps, and
 * StoreTagValueWithUndo runs the editability test and that check, stores through the model and
 * pushes an undo item holding the previous text. RelatedColumnKeys names the columns whose values
 * a stored key changes along with it.
 */
#include "model/undo/cellvalue.h"

#include "model/filetimes.h"
#include "model/framerelations.h"
#include "model/frames/editability.h"
#include "model/frames/framevalueclass.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/tree/treenode.h"
#include "model/undo/undoredo.h"
#include "settings/optionstore.h"
#include "tag/id3/id3helpers.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QString msgNotA = QStringLiteral("「%1」は%2として正しくありません。");
const QString msgFileNamePart =
    QStringLiteral("「%1」はファイル名に使えません。「/」を含む名前や「.」「..」は付けられません。");
const QString msgFolder = QStringLiteral("「%1」はフォルダとして使えません。「/」で始まり、「.」「..」を含まないパスを指定してください。");
const QString msgCreationTime = QStringLiteral("ファイルの作成日時はこのシステムでは変更できません。");
const QString msgEmptyName = QStringLiteral("ファイル名とフォルダは空にできません。");
const QString msgOtherKind = QStringLiteral("拡張子「%1」にするとファイルの種類が変わるため、変更できません。");
const QString msgBeingSaved = QStringLiteral("保存中のファイルは変更できません。");

bool isDigits(const QString& s, int length)
{
    // A length of -1 accepts any size, but the empty text is refused either way.
    if (length >= 0 && s.size() != length) return false;
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QChar('0') || c > QChar('9')) return false;
    return true;
}

// A date with the given parts; unknown parts count as 1 (day checked against its month).
bool validDate(int year, int month, int day) { return QDate(year, month, day).isValid(); }

// "yyyy", "yyyy-MM", "yyyy-MM-dd", then "Thh", ":mm", ":ss" and a closing "Z",
// after "/" and "." in the date part became "-" and a blank before the time "T".
bool normaliseTimeStamp(QString& value)
{
    QString v = value;
    // Only the first ten characters (the date part) have "/" and "." changed, and a blank at index
    // 10 becomes "T", so "yyyy/MM/dd hh:mm" turns into "yyyy-MM-ddThh:mm".
    if (v.size() > 10 && v[10] == QChar(' ')) v[10] = QChar('T');
    for (int i = 0; i < qMin<int>(10, int(v.size())); ++i)
        if (v[i] == QChar('/') || v[i] == QChar('.')) v[i] = QChar('-');
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4})(?:-(\\d{2})(?:-(\\d{2})(?:T(\\d{2})(?::(\\d{2})(?::(\\d{2}))?)?)?)?)?(Z?)$"));
    const auto m = re.match(v);
    if (!m.hasMatch()) return false;
    // A missing month or day counts as 1 so a bare year still passes QDate; a given day is checked
    // against its month, so day 30 of month 02 is refused.
    const int month = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    const int day = m.captured(3).isEmpty() ? 1 : m.captured(3).toInt();
    if (!validDate(m.captured(1).toInt(), month, day)) return false;
    // The pattern only fixes two digits, so the ranges of hour, minute and second are checked
    // here; `value` changes only once every check has passed.
    if (!m.captured(4).isEmpty() && m.captured(4).toInt() > 23) return false;
    if (!m.captured(5).isEmpty() && m.captured(5).toInt() > 59) return false;
    if (!m.captured(6).isEmpty() && m.captured(6).toInt() > 59) return false;
    value = v;
    return true;
}

// "n" or "n/total" with numbers the MP4 item can hold (16 bits).
bool validMp4Position(const QString& value)
{
    const QStringList parts = value.split(QChar('/'));
    // More than one "/" is refused, an empty part fails isDigits (so "5/" is refused), and the
    // five-character limit keeps toInt from overflowing before the 65535 test refuses "12/65536".
    if (parts.size() > 2) return false;
    for (const QString& p : parts)
        if (!isDigits(p, -1) || p.size() > 5 || p.toInt() > 65535) return false;
    return true;
}

bool isPlainFileName(const QString& v)
{
    return v != QLatin1String(".") && v != QLatin1String("..") && !v.contains(QChar('/')) && !v.contains(QChar(0));
}

bool isSafeFolder(const QString& v)
{
    if (!v.startsWith(QChar('/')) || v.contains(QChar(0))) return false;
    for (const QString& part : v.split(QChar('/')))
        if (part == QLatin1String(".") || part == QLatin1String("..")) return false;
    return true;
}

} // namespace

QString PrepareCellValue(const TTagFrame& frame, const TTagList& model, const QString& value,
                         const TOptions& options)
{
    QString v = TrimSpaces(value);
    const int max = GetMp4FrameMaxLength(frame, model);
    if (max > 0 && v.size() > max) {
        int cut = max;
        // A cut ending on a high surrogate drops its pair too: with a limit of 3 and a pair at
        // indexes 2 and 3, two characters remain.
        if (v[cut - 1].isHighSurrogate()) --cut;
        v.truncate(cut);
    }
    if (frame.Id == QLatin1String("POPM") && options.POPMedit == 1) {
        bool ok = false;
        const int n = v.toInt(&ok);
        // In star mode a non-negative integer stays the rating number; any other text, stars
        // included, is converted by StarsToPopmRating with U+2605 as the star.
        if (!ok || n < 0) v = QString::number(StarsToPopmRating(v, QChar(0x2605)));
    }
    if (frame.Id == QLatin1String("TCON") && model.CanStoreGenreCode(v)) {
        const QString stored = model.Values(FrameDisplayName(frame));
        // A genre becomes its code only when the file already keeps one in parentheses, at least
        // three characters long such as "(13)"; otherwise the name is stored as typed.
        if (stored.size() >= 3 && stored.startsWith(QChar('(')) && stored.endsWith(QChar(')')))
            v = options.DisplayToGenre(v);
    }
    return v;
}

QString CheckTagValue(const QString& key, const TTagList& model, QString& value)
{
    const QString v = TrimSpaces(value);
    if (key == QLatin1String("STAT_CTIME")) return msgCreationTime;
    if (v.isEmpty()) {
        if (key == QLatin1String("File_Name") || key == QLatin1String("File_Dir")) return msgEmptyName;
        return QString();   // emptying a field removes it
    }
    auto refuse = [&](const char* what) { return msgNotA.arg(v, QString::fromUtf8(what)); };
    if (key == QLatin1String("TYER") || key == QLatin1String("TORY")) {
        if (!isDigits(v, 4)) return refuse("年(4桁の数字)");
    } else if (key == QLatin1String("TDAT")) {
        // TDAT is DDMM: the first two digits are the day and the last two the month, checked in
        // the leap year 2000, so 2902 passes and 3102 is refused.
        if (!isDigits(v, 4) || !validDate(2000, v.mid(2, 2).toInt(), v.left(2).toInt())) return refuse("日付(DDMM)");
    } else if (key == QLatin1String("TIME")) {
        // TIME is HHMM: 2359 passes, while 2400 and 1260 are refused.
        if (!isDigits(v, 4) || v.left(2).toInt() > 23 || v.mid(2, 2).toInt() > 59) return refuse("時刻(HHMM)");
    } else if ((model.Kind & 0xFF) == 1 &&
               (key == QLatin1String("TDRC") || key == QLatin1String("TDOR") || key == QLatin1String("TDRL") ||
                key == QLatin1String("TDEN") || key == QLatin1String("TDTG"))) {
        // An ID3 time-stamp frame holds only a time stamp (other text would be
        // saved as an empty date); FLAC and MP4 keep a date as the text typed.
        QString stamp = v;
        if (!normaliseTimeStamp(stamp)) return refuse("日付(YYYY-MM-DDThh:mm:ss)");
        // Only this branch writes back into `value`, handing the caller the normalised stamp;
        // every other branch leaves `value` as it was passed, untrimmed.
        value = stamp;
    } else if (key == QLatin1String("TRCK") || key == QLatin1String("TPOS")) {
        if ((model.Kind & 0xFF) == 4 && !validMp4Position(v))
            return refuse(key == QLatin1String("TRCK") ? "トラック番号(0~65535)" : "ディスク番号(0~65535)");
    } else if (key == QLatin1String("POPM")) {
        bool ok = false;
        const int n = v.toInt(&ok);
        if (!ok || n < 0 || n > 255) return refuse("評価(0~255)");
    } else if (key == QLatin1String("TBPM")) {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        const qlonglong max = (model.Kind & 0xFF) == 4 ? 65535 : 0xFFFFFFFFLL;
        if (!ok || n < 0 || n > max) return refuse((model.Kind & 0xFF) == 4 ? "BPM(0~65535)" : "BPM");
    } else if (key == QLatin1String("File_Name") || key == QLatin1String("File_Ext")) {
        if (!isPlainFileName(v)) return msgFileNamePart.arg(v);
    } else if (key == QLatin1String("File_Dir")) {
        if (!isSafeFolder(v)) return msgFolder.arg(v);
    } else if (key == QLatin1String("STAT_MTIME")) {
        qint64 unused = 0;
        if (!ParseFileTime(v, unused)) return refuse("更新日時(yyyy/mm/dd hh:nn:ss)");
    }
    return QString();
}

bool StoreTagValueWithUndo(TUndoRedo& store, TTagList* model, const TTagFrame* frame, const QString& value,
                           QString* message)
{
    if (message) message->clear();
    if (!model || !frame) return false;
    const QString key = FrameDisplayName(*frame);
    if (!IsFrameEditableFor(*frame, model, false)) {
        if (message) {
            // An uneditable frame explains itself only for the creation time or a file being
            // saved; any other cause is a silent refusal.
            if (key == QLatin1String("STAT_CTIME")) *message = msgCreationTime;
            else if (model->IsBeingWritten()) *message = msgBeingSaved;
        }
        return false;
    }
    QString v = value;
    const QString problem = CheckTagValue(key, *model, v);
    if (!problem.isEmpty()) {
        if (message) *message = problem;
        return false;
    }
    // The previous text and whether the file already had edits are read before SetTagValue can
    // change them, for the undo item.
    const QString old = model->Values(key);
    const bool hadEdits = model->EditFlags.load() != 0;
    if (!model->SetTagValue(key, v)) {
        if (message) {
            // A refused store is explained only when the file is being saved, or when an extension
            // change left the stored extension different from the typed one.
            if (model->IsBeingWritten()) *message = msgBeingSaved;
            else if (key == QLatin1String("File_Ext") && model->Values(key) != v) *message = msgOtherKind.arg(v);
        }
        return false;
    }
    TUndoItem item;
    const auto* node = static_cast<const TTreeNode*>(model->FileNode);
    // The item refers to the file by node handle rather than by pointer, so once the node has left
    // the tree the handle no longer resolves; without a file node the handle stays 0.
    if (node) item.Node = node->Handle();
    item.FrameKey = key;
    item.Text = old;
    // Number is 1 when the file already had edits before this store, else 0.
    item.Number = hadEdits ? 1 : 0;
    store.AddUndoItem(std::move(item), UndoLimit(*CurrentOptions()));
    return true;
}

QStringList RelatedColumnKeys(const QString& frameId)
{
    if (frameId == QLatin1String("TYER") || frameId == QLatin1String("TDAT") || frameId == QLatin1String("TIME"))
        return {QStringLiteral("TDRC")};
    if (frameId == QLatin1String("TDRC"))
        return {QStringLiteral("TYER"), QStringLiteral("TDAT"), QStringLiteral("TIME")};
    if (frameId == QLatin1String("TDOR")) return {QStringLiteral("TORY")};
    if (frameId == QLatin1String("TORY")) return {QStringLiteral("TDOR")};
    if (frameId == QLatin1String("IPLS")) return {QStringLiteral("TIPL")};
    if (frameId == QLatin1String("TIPL")) return {QStringLiteral("IPLS")};
    return {};
}
