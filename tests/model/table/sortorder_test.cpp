// The row order of a fresh sort on a mixed fixture: texts that differ only in
// case, width or kana, articles, multi-line values, long texts cut at their
// width, numbers written as "3", "03" and "3/12", empty and odd values, rows
// without file, and rows equal in every field. Pinned orders for the common
// cases, and the same order as a plain field-by-field comparison of every
// row's typed sort texts on random tables, under several locales (some of
// which order letter pairs of their own).
#include "model/support/modelenv.h"
#include "model/table/sortahead.h"
#include "model/table/sortkeys.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <memory>
#include <shared_mutex>
#include <thread>

namespace {

// Looks up a tag frame by its id, and records a test failure naming any id it does not find.
const TTagFrame& Frame(const char* id)
{
    const TTagFrame* f = FindTagFrameById(QLatin1String(id));
    EXPECT_NE(f, nullptr) << id;
    return *f;
}

// One fixture row: a label, the "id=value" lines added to its model, and the play length and edit
// flags the model is given.
struct Row {
    // Both the row's name in the expected orders and, through Build, the source of its file name.
    const char* label;
    QStringList lines;   // besides File_Name, which is the label
    // Copied to the model's PlayLength; the pinned File_Sec case orders rows by it, from halfkata
    // (0) up to emptyTitle (70000).
    qint32 playLength = 0;
    // Set on the model only when non-zero; in the pinned status-column case the two flagged rows,
    // Apple03 (TagEdited) and kata (BeingWritten), come last.
    int editFlags = 0;
};

// With the titles of cutA and cutB cut at 96 characters they tie, and the album decides: 63 x's
// plus one letter fits the 64 characters the album keeps, so cutB ("a") sorts before cutA ("b").
const QString kLong = QString(97, QLatin1Char('x'));

// The fixture; a label starting with "-" is a row without file, the file name
// is the label up to a "#" (twins differ only in case).
QList<Row> Fixture()
{
    // Titles "10" and "9" compare as text, so ten goes before nine under TIT2, while their
    // sampling rates "03" and "3" tie as numbers and the file name decides; multi and one share a
    // first title line.
    return {
        {"apple", {"TIT2=apple", "TALB=Alpha", "TRCK=3", "SamplingRate=44100Hz", "TCON=(17)"}, 240},
        {"Apple03", {"TIT2=Apple", "TALB=Alpha", "TRCK=03", "SamplingRate=48k", "TCON=Rock"}, 240, TagEdited},
        {"APPLEwide", {QString("TIT2=") + QString::fromUtf16(u"\uff21\uff30\uff30\uff2c\uff25"), "TALB=alpha",
                       "TRCK=3/12", "SamplingRate=a:128k", "TCON=Blues"}, 3600},
        {"hira", {QString::fromUtf16(u"TIT2=\u3042\u3044\u3046"), QString::fromUtf16(u"TALB=\u3072\u3089"),
                  "TRCK=1", "TPOS=2/2", "SamplingRate=", "TYER=1999"}, 60},
        {"kata", {QString::fromUtf16(u"TIT2=\u30a2\u30a4\u30a6"), QString::fromUtf16(u"TALB=\u30d2\u30e9"), "TRCK=2",
                  "TPOS=1", "SamplingRate=x", "TYER=19990"}, 61, BeingWritten},
        {"halfkata", {QString::fromUtf16(u"TIT2=\uff71\uff72\uff73"), "TRCK=", "SamplingRate=-5", "TDRC=2001-02-03"}, 0},
        {"emptyTitle", {"TIT2=", "TALB=Alpha", "TRCK=10", "SamplingRate=1099511627776", "shwm=1"}, 70000},
        {"TheBand", {"TIT2=The Band", "TPE1=The Band", "TALB=Beta", "TPOS=2", "TRCK=1", "shwm=0"}, 65536},
        {"band", {"TIT2=band", "TPE1=band", "TALB=Beta", "TPOS=1", "TRCK=2", "shwm=x"}, 65535},
        {"a_b", {"TIT2=a b", "TSOA=Alpha", "TALB=Zulu", "TRCK=x", "TDRC=2001"}, 5},
        {"ab", {"TIT2=ab", "TSOA=", "TALB=Alpha", "TRCK=-1", "TCON=(255)"}, 5},
        {"A-b", {"TIT2=A-b", "TALB=Alpha", "TRCK=65536", "TCON=(17)Rock"}, 5},
        {"Aerger", {QString::fromUtf16(u"TIT2=\u00c4rger"), QString::fromUtf16(u"TALB=\u00c4lpha"), "TRCK=4"}, 5},
        {"ten", {"TIT2=10", "TALB=Alpha", "TRCK=4", "SamplingRate=03"}, 7},
        {"nine", {"TIT2=9", "TALB=Alpha", "TRCK=4", "SamplingRate=3"}, 7},
        {"multi", {"TIT2=One\r\nTwo", "TPE1=A\r\nB", "TALB=Alpha\r\nBeta", "SamplingRate=3/12"}, 7},
        {"one", {"TIT2=One", "TPE1=A", "TALB=Alpha"}, 7},
        {"ete", {QString::fromUtf16(u"TIT2=\u00e9t\u00e9"), "TALB=Beta"}, 7},
        {"longA", {"TIT2=Title with a long prefix beyond sixteen characters A", "TALB=Gamma"}, 9},
        {"longb", {"TIT2=Title with a long prefix beyond sixteen characters b", "TALB=Gamma"}, 9},
        {"cutA", {"TIT2=" + kLong + "b", "TALB=" + kLong.left(63) + "b"}, 9},
        {"cutB", {"TIT2=" + kLong + "a", "TALB=" + kLong.left(63) + "a"}, 9},
        {"-none1", {}},
        {"twin#1", {"TIT2=same", "TALB=Same"}, 1},
        {"twin#2", {"TIT2=Same", "TALB=same"}, 1},
        {"-none2", {}},
        {"tail", {"TIT2=Zebra", "TPE1=zebra"}, 2},
    };
}

// The models of a table in row order: owned keeps them alive, list holds the pointers SortOrder
// reads (null for a row without file) and labels the row names at the same indexes.
struct Models {
    std::vector<std::unique_ptr<TTagList>> owned;
    QVector<const TTagList*> list;
    QStringList labels;
};

// Row i of the input becomes entry i of list and labels, so every index an order returns names a
// fixture row.
Models Build(const QList<Row>& rows)
{
    Models m;
    for (const Row& r : rows) {
        m.labels << QString::fromUtf8(r.label);
        // A null entry stands for a row without file; every pinned order starts with such rows, in
        // their fixture order.
        if (r.label[0] == '-') {
            m.list << nullptr;
            continue;
        }
        auto model = std::make_unique<TTagList>();
        model->Kind = 0x0301;
        model->PlayLength = r.playLength;
        // The file name is the label up to "#", so twin#1 and twin#2 both get the file name
        // "twin".
        model->Add(QStringLiteral("File_Name=") + QString::fromUtf8(r.label).section(QLatin1Char('#'), 0, 0));
        for (const QString& l : r.lines) model->Add(l);
        if (r.editFlags) model->SetEditFlag(r.editFlags);
        // The pointer is taken before the unique_ptr moves into owned; moving the unique_ptr
        // leaves the model where it is, so the pointer stays valid as long as owned lives.
        m.list << model.get();
        m.owned.push_back(std::move(model));
    }
    return m;
}

// A null id gives the status column; any other id gives the column of that frame.
TSortColumn Column(const char* id)
{
    TSortColumn c;
    if (id) c.Frame = &Frame(id);
    else c.StatusColumn = true;
    return c;
}

// Turns an order of row indexes into row labels, so a failing comparison shows names instead of
// numbers.
QStringList Labels(const Models& m, const QVector<int>& order)
{
    QStringList out;
    for (int i : order) out << m.labels[i];
    return out;
}

// The order written out plainly: every field of two rows compared in turn by
// its typed sort text, texts by the collation, an empty text after the others.
QVector<int> ReferenceOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                            const TSortColumn& secondary, const TOptions& options)
{
    // Default-constructed after the test has set the default locale, so it collates by that
    // locale, including letter pairs such as Czech "ch".
    QCollator collator;
    // Case is ignored, so twin#1 and twin#2, whose title "same"/"Same" and album "Same"/"same"
    // differ only in case, tie on both and fall through to later fields.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The fields of one row, worked out once before sorting; hasModel stays false for a row
    // without file.
    struct Key {
        bool hasModel = false;
        TSortField primary, secondary;
        QString album, fileName;
        // Held unsigned, so any negative result of StrToIntBeforeSlash compares above every
        // non-negative one.
        quint32 disc = 0, track = 0;
    };
    // A status column takes the model's status mark as text; a frame column takes MakeSortKey of
    // that frame with the row's disc, track and the given width; a column with neither keeps a
    // default TSortField.
    const auto field = [&options](const TTagList& m, const TSortColumn& c, int disc, int track, int width) {
        TSortField f;
        if (c.StatusColumn) f.Text = m.GetStatusMark();
        else if (c.Frame) f = MakeSortKey(m, *c.Frame, disc, track, width, options);
        return f;
    };
    QVector<Key> keys(models.size());
    for (int i = 0; i < models.size(); ++i) {
        const TTagList* m = models[i];
        if (!m) continue;
        Key& k = keys[i];
        k.hasModel = true;
        // Disc and track are read once and used twice: passed into MakeSortKey and kept as
        // tie-breaks after the album.
        const int disc = StrToIntBeforeSlash(m->Values("TPOS"), 65535);
        const int track = StrToIntBeforeSlash(m->Values("TRCK"), 65535);
        k.disc = quint32(disc);
        k.track = quint32(track);
        // The primary column's key is built for a width of 96 and the secondary's for 64.
        k.primary = field(*m, primary, disc, track, 96);
        k.secondary = field(*m, secondary, disc, track, 64);
        const QString tsoa = m->Values("TSOA");
        // The album is TSOA when non-empty, else TALB, cut to 64 characters: a_b, with TSOA=Alpha
        // and TALB=Zulu, gets "Alpha"; ab, with an empty TSOA, takes its TALB "Alpha".
        k.album = (tsoa.isEmpty() ? m->Values("TALB") : tsoa).left(64);
        k.fileName = m->Values("File_Name");
    }
    // Numeric fields compare by number alone, so the empty flag plays no part for them; text
    // fields put an empty text after any non-empty one, then collate.
    const auto compareField = [&collator](const TSortField& a, const TSortField& b) {
        if (a.Numeric) return a.Number < b.Number ? -1 : a.Number > b.Number ? 1 : 0;
        if (a.Empty != b.Empty) return a.Empty ? 1 : -1;
        return collator.compare(a.Text, b.Text);
    };
    // Tie-breaks in turn: rows without file first, then primary field, album (an empty one last),
    // disc, track, file name and secondary field.
    const auto less = [&](int ia, int ib) {
        const Key& a = keys[ia];
        const Key& b = keys[ib];
        // Two rows without file compare equal, so the stable sort keeps -none1 before -none2.
        if (a.hasModel != b.hasModel) return !a.hasModel;
        if (!a.hasModel) return false;
        if (int c = compareField(a.primary, b.primary)) return c < 0;
        if (a.album.isEmpty() != b.album.isEmpty()) return b.album.isEmpty();
        if (int c = collator.compare(a.album, b.album)) return c < 0;
        if (a.disc != b.disc) return a.disc < b.disc;
        if (a.track != b.track) return a.track < b.track;
        // For twin#1 and twin#2 under TIT2, titles, albums, missing disc and track and the file
        // names "twin" all tie, and so does the secondary status column, so they stay in fixture
        // order.
        if (int c = collator.compare(a.fileName, b.fileName)) return c < 0;
        return compareField(a.secondary, b.secondary) < 0;
    };
    QVector<int> order(models.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so rows equal in every field keep their order in the table.
    std::stable_sort(order.begin(), order.end(), less);
    return order;
}

// Tests set the process-wide default locale, which QCollator and the sort read; it goes back to C
// before the base class resets the options, so the next test starts from C.
class SortOrderTest : public ModelTest {
protected:
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ModelTest::TearDown();
    }
};

} // namespace

TEST_F(SortOrderTest, PinnedOrdersOfTheMixedFixture)
{
    // article is the value given to SortIgnoreThe; a null primary or secondary means the status
    // column.
    struct Case {
        const char* locale;
        int article;
        const char* primary;
        const char* secondary;
        QStringList expected;
    };
    // With article 2 TheBand sorts beside band, with 0 it sorts under T, and with -1 the empty
    // title comes right after the rows without file instead of last.
    const QList<Case> cases = {
        {"en_US", 2, "TIT2", nullptr,
         {"-none1", "-none2", "ten", "nine", "A-b", "ab", "apple", "Apple03", "APPLEwide", "Aerger", "a_b", "band", "TheBand", "ete", "one", "multi", "twin#1", "twin#2", "longA", "longb", "cutB", "cutA", "tail", "kata", "hira", "halfkata", "emptyTitle"}},
        {"en_US", 0, "TIT2", "TRCK",
         {"-none1", "-none2", "ten", "nine", "a_b", "A-b", "ab", "apple", "Apple03", "APPLEwide", "Aerger", "band", "ete", "one", "multi", "twin#1", "twin#2", "TheBand", "longA", "longb", "cutB", "cutA", "tail", "kata", "hira", "halfkata", "emptyTitle"}},
        {"en_US", 1, "TPE1", "TIT2",
         {"-none1", "-none2", "one", "multi", "band", "TheBand", "tail", "apple", "Apple03", "APPLEwide", "nine", "ten", "emptyTitle", "a_b", "A-b", "ab", "Aerger", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "kata", "hira", "halfkata"}},
        {"en_US", -1, "TIT2", nullptr,
         {"-none1", "-none2", "emptyTitle", "ten", "nine", "a_b", "A-b", "ab", "apple", "Apple03", "APPLEwide", "Aerger", "band", "ete", "one", "multi", "twin#1", "twin#2", "TheBand", "longA", "longb", "cutB", "cutA", "tail", "kata", "hira", "halfkata"}},
        {"ja_JP", 2, "TIT2", nullptr,
         {"-none1", "-none2", "ten", "nine", "A-b", "ab", "apple", "Apple03", "APPLEwide", "Aerger", "a_b", "band", "TheBand", "ete", "one", "multi", "twin#1", "twin#2", "longA", "longb", "cutB", "cutA", "tail", "kata", "hira", "halfkata", "emptyTitle"}},
        {"C", 2, "TIT2", nullptr,
         {"-none1", "-none2", "ten", "nine", "A-b", "ab", "apple", "Apple03", "a_b", "band", "TheBand", "one", "multi", "twin#1", "twin#2", "longA", "longb", "cutB", "cutA", "tail", "Aerger", "ete", "hira", "kata", "APPLEwide", "halfkata", "emptyTitle"}},
        {"en_US", 2, nullptr, nullptr,
         {"-none1", "-none2", "apple", "APPLEwide", "nine", "ten", "emptyTitle", "a_b", "one", "A-b", "ab", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "hira", "halfkata", "tail", "Apple03", "kata"}},
        {"en_US", 2, "TALB", "TIT2",
         {"-none1", "-none2", "apple", "Apple03", "APPLEwide", "nine", "ten", "emptyTitle", "one", "A-b", "ab", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "a_b", "kata", "hira", "halfkata", "tail"}},
        {"en_US", 2, "TRCK", nullptr,
         {"-none1", "-none2", "TheBand", "hira", "band", "kata", "apple", "Apple03", "APPLEwide", "nine", "ten", "Aerger", "emptyTitle", "a_b", "one", "multi", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "halfkata", "tail", "A-b", "ab"}},
        {"en_US", 2, "TPOS", "TIT2",
         {"-none1", "-none2", "band", "kata", "TheBand", "hira", "apple", "Apple03", "APPLEwide", "nine", "ten", "emptyTitle", "a_b", "one", "A-b", "ab", "Aerger", "multi", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "halfkata", "tail"}},
        {"en_US", 2, "SamplingRate", nullptr,
         {"-none1", "-none2", "halfkata", "nine", "ten", "apple", "Apple03", "APPLEwide", "emptyTitle", "a_b", "one", "A-b", "ab", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "kata", "hira", "tail"}},
        {"en_US", 2, "File_Sec", "TIT2",
         {"-none1", "-none2", "halfkata", "twin#1", "twin#2", "tail", "a_b", "A-b", "ab", "Aerger", "nine", "ten", "one", "multi", "ete", "longA", "longb", "cutB", "cutA", "hira", "kata", "apple", "Apple03", "APPLEwide", "band", "TheBand", "emptyTitle"}},
        {"en_US", 2, "TCON", nullptr,
         {"-none1", "-none2", "ab", "APPLEwide", "Apple03", "apple", "A-b", "nine", "ten", "emptyTitle", "a_b", "one", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "kata", "hira", "halfkata", "tail"}},
        {"en_US", 2, "TYER", nullptr,
         {"-none1", "-none2", "kata", "hira", "apple", "Apple03", "APPLEwide", "nine", "ten", "emptyTitle", "a_b", "one", "A-b", "ab", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "halfkata", "tail"}},
        {"en_US", 2, "TDRC", nullptr,
         {"-none1", "-none2", "a_b", "halfkata", "apple", "Apple03", "APPLEwide", "nine", "ten", "emptyTitle", "one", "A-b", "ab", "Aerger", "multi", "band", "TheBand", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "kata", "hira", "tail"}},
        {"en_US", 2, "shwm", "SamplingRate",
         {"-none1", "-none2", "TheBand", "emptyTitle", "apple", "Apple03", "APPLEwide", "nine", "ten", "a_b", "one", "A-b", "ab", "Aerger", "multi", "band", "ete", "longA", "longb", "twin#1", "twin#2", "cutB", "cutA", "kata", "hira", "halfkata", "tail"}},
    };
    // Built once for every case: SortOrder reads the models through const pointers, so one case
    // cannot change what the next one sorts.
    const Models m = Build(Fixture());
    for (const Case& c : cases) {
        // Under C the rows whose titles start outside ASCII (Aerger, ete, the kana, the full-width
        // APPLEwide) come after tail, as the pinned list shows.
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        // Published before CurrentOptions is read on the next line, so the sort sees this case's
        // article setting.
        SetOptions([&c](TOptions& o) { o.SortIgnoreThe = c.article; });
        const QVector<int> order = SortOrder(m.list, Column(c.primary), Column(c.secondary), *CurrentOptions());
        EXPECT_EQ(Labels(m, order), c.expected)
            << c.locale << " article " << c.article << " by " << (c.primary ? c.primary : "status") << " then "
            << (c.secondary ? c.secondary : "status");
    }
}

TEST_F(SortOrderTest, SameOrderAsAFieldByFieldComparisonOnRandomTables)
{
    // Values drawn from a small pool, so that ties reach every field.
    const QStringList texts{"", "a", "A", "b", "ab", "a b", "A-b", "The a", "the B", "10", "9", "03", "3/12",
                            QString::fromUtf16(u"\uff41"), QString::fromUtf16(u"\u3042"),
                            QString::fromUtf16(u"\u30a2"), QString::fromUtf16(u"\u00e9"), "e", "x\r\ny",
                            "Title with a long prefix beyond sixteen characters A",
                            "Title with a long prefix beyond sixteen characters a",
                            "title with a long prefix beyond sixteen characters", "(17)", "44100Hz", "128k",
                            "-1", "65536", "0", "1", "  7 ", "a_b", "a.b", "(a)", "#1", "a'b", "~", "A~", "[x]",
                            "-5", "ch", "h", "ci", "cz", "aa", "z", "\tx", "x\x01"};
    // Each row gets each of these keys with a chance of two in three, so rows lack some fields and
    // ties on present fields are common.
    const char* keys[] = {"TIT2", "TALB", "TSOA", "TPOS", "TRCK", "TPE1", "SamplingRate", "TCON", "TYER", "shwm"};
    // Null stands for the status column.
    const char* columns[] = {nullptr, "TIT2", "TALB", "TRCK", "TPOS", "SamplingRate", "File_Sec", "TCON", "TYER",
                             "shwm", "TPE1"};
    // A fixed seed makes every round the same on each run, so a failure names a table that can be
    // built again.
    QRandomGenerator rng(20261213);
    // Czech has "ch" as one letter after "h"; Danish "aa" after "z".
    for (const char* locale : {"en_US", "ja_JP", "C", "cs_CZ", "da_DK"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (int round = 0; round < 8; ++round) {
            QList<Row> rows;
            // Row keeps only a pointer to its label, so the bytes live in this vector for as long
            // as the rows are used.
            std::vector<QByteArray> labels(60);
            for (int i = 0; i < 60; ++i) {
                // Names repeat, so that ties reach the last field; a few rows have no file.
                labels[size_t(i)] = (rng.bounded(25) == 0 ? "-r" : "r") + QByteArray::number(i % 7);
                // Play lengths are 0, 30000, 60000 or 90000, and about one row in four is marked
                // TagEdited.
                Row r{labels[size_t(i)].constData(), {}, qint32(rng.bounded(4)) * 30000,
                      rng.bounded(4) == 0 ? TagEdited : 0};
                for (const char* k : keys)
                    if (rng.bounded(3)) r.lines << QString::fromLatin1(k) + "=" + texts[rng.bounded(texts.size())];
                rows << r;
            }
            const Models m = Build(rows);
            for (int article : {-1, 0, 1, 2}) {
                SetOptions([article](TOptions& o) { o.SortIgnoreThe = article; });
                for (const char* p : columns)
                    for (const char* s : {(const char*)nullptr, "TIT2", "SamplingRate"}) {
                        const TOptions& o = *CurrentOptions();
                        // ASSERT stops the test at the first mismatch, naming locale, round,
                        // article and both columns.
                        ASSERT_EQ(SortOrder(m.list, Column(p), Column(s), o),
                                  ReferenceOrder(m.list, Column(p), Column(s), o))
                            << locale << " round " << round << " article " << article << " by "
                            << (p ? p : "status") << " then " << (s ? s : "status");
                    }
            }
        }
    }
}

TEST_F(SortOrderTest, LargeTablesBuildTheirKeysOnSeveralThreadsInTheSameOrder)
{
    // Enough rows for several blocks of keys; texts of the arena in every block.
    const QStringList texts{"", "a", "B", "a b", "A-b", "The a", "10", "9", "3/12", QString::fromUtf16(u"\u3042"),
                            QString::fromUtf16(u"\u30a2 x"), QString::fromUtf16(u"\u00e9"), "(17)", "128k", "-1"};
    QRandomGenerator rng(7);
    QList<Row> rows;
    // As above, the labels' bytes outlive the rows that point at them.
    std::vector<QByteArray> labels(20000);
    for (int i = 0; i < 20000; ++i) {
        // About one row in 50 has no file; file names come from 500 values, so with 20000 rows
        // each repeats many times.
        labels[size_t(i)] = (rng.bounded(50) == 0 ? "-r" : "r") + QByteArray::number(rng.bounded(500));
        Row r{labels[size_t(i)].constData(), {}, qint32(rng.bounded(3)) * 100};
        // Each of the five keys is present with a chance of three in four.
        for (const char* k : {"TIT2", "TALB", "TRCK", "SamplingRate", "TCON"})
            if (rng.bounded(4)) r.lines << QString::fromLatin1(k) + "=" + texts[rng.bounded(texts.size())];
        rows << r;
    }
    const Models m = Build(rows);
    // Set after the models are built; only the sort and the reference collation read the locale.
    QLocale::setDefault(QLocale(QStringLiteral("ja_JP")));
    const TOptions& o = *CurrentOptions();
    for (const char* p : {"TIT2", "TALB", "SamplingRate"})
        EXPECT_EQ(SortOrder(m.list, Column(p), Column("TCON"), o), ReferenceOrder(m.list, Column(p), Column("TCON"), o))
            << p;
}

TEST_F(SortOrderTest, FileNamesOrderAsTheCollationOrdersThem)
{
    // Rows that tie on every other field: the file name decides. Names of
    // printable ASCII compare by their characters' ranks, the others by the
    // collation; both must give the collation's order, also across the two
    // kinds and for names equal in their first 16 characters or more.
    const QStringList names{
        "Track 10 a", "track 10 A", "Track 1 a", "Track 2", "Track 02", "Track_2", "Track-2", "Track.2",
        "01 - Artist Name - Song Title B", "01 - Artist Name - Song Title a", "01 - Artist Name - Song Title",
        "01 - Artist Name - Song Titlf", "01 - Artist Name - Song Title a ", "01 - Artist Name",
        QString::fromUtf16(u"01 - Artist Name - \u00c4rger"), QString::fromUtf16(u"01 - Artist Name - Zebra\u00e9"),
        QString::fromUtf16(u"\u00e9t\u00e9"), "ete", "Ete", "etf", QString::fromUtf16(u"\u3042\u3044"),
        QString::fromUtf16(u"\u30a2\u30a4"), QString::fromUtf16(u"\uff34rack"), "chata", "hrad", "cz", "aa", "z",
        "~tilde", "[x]", "(a)", "#1", "a'b", "ab", "a b", "", " lead", "x\x01", "Zz"};
    QList<Row> rows;
    std::vector<QByteArray> labels;
    // Every label is in place before the rows below take pointers into it.
    for (const QString& n : names) labels.push_back(n.toUtf8());
    // Each name twice, in reverse order the second time, so that equal names keep their rows' order.
    for (int pass = 0; pass < 2; ++pass)
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The second pass walks the names backwards: with 39 names, i = 0 takes k = 38, "Zz".
            const size_t k = size_t(pass ? names.size() - 1 - i : i);
            // Same title, album and play length for all, and no disc or track, so only the file
            // name and the status column are left to decide.
            rows << Row{labels[k].constData(), {"TIT2=Same title for all", "TALB=Same album of them all"}, 9};
        }
    const Models m = Build(rows);
    for (const char* locale : {"en_US", "ja_JP", "C", "cs_CZ", "da_DK", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        const TOptions& o = *CurrentOptions();
        // Primary is the status column or TIT2; secondary is always the status column.
        for (const char* p : {(const char*)nullptr, "TIT2"})
            EXPECT_EQ(Labels(m, SortOrder(m.list, Column(p), Column(nullptr), o)),
                      Labels(m, ReferenceOrder(m.list, Column(p), Column(nullptr), o)))
                << locale << " by " << (p ? p : "status");
    }
}

TEST_F(SortOrderTest, GivesEachFilesAlbumKeyAsTheAlbumRunsReadIt)
{
    QList<Row> rows = Fixture();
    // Three extra rows combine TPE2, TSO2 and TALB, one with an empty TPE2 and one with the album
    // under the id "talb"; the row without file must get an empty key.
    rows << Row{"artist", {"TPE2=Artist", "TSO2=Sort", "TALB=Gamma"}} << Row{"sortOnly", {"TSO2=Sort", "TALB=Gamma"}}
         << Row{"emptyArtist", {"TPE2=", "TSO2=Sort", "talb=gamma"}} << Row{"-none", {}};
    const Models m = Build(rows);
    for (const char* p : {"TIT2", "TALB"}) {
        QVector<QString> keys;
        // The last argument asks SortOrder for one album key per row, at the row's index in the
        // list.
        SortOrder(m.list, Column(p), Column("TCON"), *CurrentOptions(), &keys);
        ASSERT_EQ(keys.size(), m.list.size());
        for (int i = 0; i < m.list.size(); ++i)
            EXPECT_EQ(keys[i], m.list[i] ? GetAlbumKey(*m.list[i], false) : QString()) << m.labels[i].toStdString();
    }
}

// ---- the order made on a thread of its own (TSortAhead)

// A sort run beside the caller gives the order and album keys a sort on the
// calling thread gives, and reports its end in a later turn. Large enough for
// several blocks, each read under the models' locks.
TEST_F(SortOrderTest, AnOrderMadeAheadIsTheOrderMadeInPlaceAndReportsItsEnd)
{
    const QStringList texts{"", "a", "B", "a b", "The a", "10", "9", "3/12", QString::fromUtf16(u"\u3042"), "(17)"};
    QRandomGenerator rng(11);
    QList<Row> rows;
    std::vector<QByteArray> labels(12000);
    for (int i = 0; i < 12000; ++i) {
        labels[size_t(i)] = (rng.bounded(50) == 0 ? "-r" : "r") + QByteArray::number(rng.bounded(400));
        Row r{labels[size_t(i)].constData(), {}, qint32(rng.bounded(3)) * 100};
        for (const char* k : {"TIT2", "TALB", "TPE2", "TRCK", "TCON"})
            if (rng.bounded(4)) r.lines << QString::fromLatin1(k) + "=" + texts[rng.bounded(texts.size())];
        rows << r;
    }
    const Models m = Build(rows);
    // Held as a shared pointer because Start takes shared ownership of the options, while the
    // in-place sort and Take read them through a reference.
    const std::shared_ptr<const TOptions> options = CurrentOptions();
    QVector<QString> keysInPlace;
    // The order and album keys the run made ahead must match.
    const QVector<int> inPlace = SortOrder(m.list, Column("TALB"), Column("TCON"), *options, &keysInPlace);

    QObject context;
    bool reported = false;
    TSortAhead ahead;
    // The callback only sets a flag; the loop below processes events until it is set.
    ahead.Start(m.list, Column("TALB"), Column("TCON"), options, CurrentFrameTable(), &context,
                [&] { reported = true; });
    EXPECT_FALSE(reported) << "reported in a later turn, never within Start";
    // Reports come through the event loop, so events are processed up to 2000 times, one
    // millisecond apart, until the flag is set.
    for (int i = 0; i < 2000 && !reported; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_TRUE(reported);
    QVector<int> order;
    QVector<QString> keys;
    // Take with the same rows, columns and options gives the order and keys and ends the run.
    ASSERT_TRUE(ahead.Take(m.list, Column("TALB"), Column("TCON"), *options, order, keys));
    EXPECT_EQ(order, inPlace);
    EXPECT_EQ(keys, keysInPlace);
    EXPECT_FALSE(ahead.Running()) << "an order is taken once";
    EXPECT_FALSE(ahead.Take(m.list, Column("TALB"), Column("TCON"), *options, order, keys));
}

// Asked again for the same rows, columns and options, a run goes on (or stays
// made) and reports to the one who asked last; its order is taken as before.
TEST_F(SortOrderTest, AnOrderAskedForAgainIsTheRunAlreadyMade)
{
    const Models m = Build(Fixture());
    const std::shared_ptr<const TOptions> options = CurrentOptions();
    const QVector<int> inPlace = SortOrder(m.list, Column("TALB"), Column("TCON"), *options);
    QObject context;
    int first = 0, second = 0, third = 0;
    TSortAhead ahead;
    // Each call reports into its own counter, so the test can see which asker was told.
    const auto start = [&](int& reports) {
        ahead.Start(m.list, Column("TALB"), Column("TCON"), options, CurrentFrameTable(), &context,
                    [&reports] { ++reports; });
    };
    // Processes events until done() holds, at most 2000 times with one millisecond between.
    const auto pumpUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
    };
    {
        // The first run waits for a model another thread holds a while; the
        // second asking finds it still running.
        std::shared_mutex& held = const_cast<TTagList*>(m.list[1])->Lock;
        // The run must start only once the holder thread owns the model's lock, or it could read
        // the model before the holder takes it.
        std::atomic<bool> holding{false};
        std::thread holder([&] {
            // Held exclusively for 300 ms, so the first run, which reads the model under its lock,
            // is still blocked when the second Start comes.
            const std::unique_lock lock(held);
            holding = true;
            QThread::msleep(300);
        });
        while (!holding.load()) QThread::msleep(1);
        start(first);
        start(second);
        // Joined before any event is processed, so both Starts happen while the run is blocked.
        holder.join();
    }
    pumpUntil([&] { return first + second > 0; });
    // One more turn of the event loop, so a second report, had it been sent, would arrive before
    // the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(first, 0) << "the run went on: it was not dropped";
    EXPECT_EQ(second, 1);
    // Made already: the report comes in a later turn, once.
    start(third);
    EXPECT_EQ(third, 0);
    pumpUntil([&] { return third > 0; });
    QCoreApplication::processEvents();
    EXPECT_EQ(third, 1);
    EXPECT_EQ(second, 1);
    QVector<int> order;
    QVector<QString> keys;
    ASSERT_TRUE(ahead.Take(m.list, Column("TALB"), Column("TCON"), *options, order, keys));
    EXPECT_EQ(order, inPlace);
    // Another column starts a run of its own, and the old one is not taken.
    start(first);
    ahead.Start(m.list, Column("TIT2"), Column("TCON"), options, CurrentFrameTable(), &context, {});
    EXPECT_FALSE(ahead.Take(m.list, Column("TALB"), Column("TCON"), *options, order, keys));
}

// An order made for other rows, another column or other options is not
// taken; a cancelled run is gone and still tells whoever waits for it.
TEST_F(SortOrderTest, AnOrderMadeAheadIsTakenOnlyForTheSameRowsColumnsAndOptions)
{
    const Models m = Build(Fixture());
    const std::shared_ptr<const TOptions> options = CurrentOptions();
    // The list without its last row.
    QVector<const TTagList*> fewer = m.list;
    fewer.removeLast();
    QVector<const TTagList*> otherOrder = m.list;
    // The same rows with the first and third swapped.
    std::swap(otherOrder[0], otherOrder[2]);
    // The same values as *options at another address; the case below expects Take to refuse it.
    const TOptions otherOptions = *options;

    struct Case {
        const char* what;
        QVector<const TTagList*> models;
        const char* primary;
        const char* secondary;
        const TOptions* options;
    };
    const Case cases[] = {
        {"fewer rows", fewer, "TIT2", nullptr, options.get()},
        {"rows in another order", otherOrder, "TIT2", nullptr, options.get()},
        {"another column", m.list, "TALB", nullptr, options.get()},
        {"another column sorted before", m.list, "TIT2", "TALB", options.get()},
        {"other options", m.list, "TIT2", nullptr, &otherOptions},
    };
    QObject context;
    for (const Case& c : cases) {
        // A fresh runner per case, each started for TIT2 with the status column and no callback.
        TSortAhead ahead;
        ahead.Start(m.list, Column("TIT2"), Column(nullptr), options, CurrentFrameTable(), &context, {});
        QVector<int> order;
        QVector<QString> keys;
        EXPECT_FALSE(ahead.Take(c.models, Column(c.primary), Column(c.secondary), *c.options, order, keys)) << c.what;
        // A refused Take also leaves no run going.
        EXPECT_FALSE(ahead.Running()) << c.what;
    }

    int reports = 0;
    TSortAhead ahead;
    ahead.Start(m.list, Column("TIT2"), Column(nullptr), options, CurrentFrameTable(), &context, [&] { ++reports; });
    // Cancelled before any event is processed, so the run cannot have reported yet.
    ahead.Cancel();
    EXPECT_FALSE(ahead.Running());
    QVector<int> order;
    QVector<QString> keys;
    EXPECT_FALSE(ahead.Take(m.list, Column("TIT2"), Column(nullptr), *options, order, keys));
    // The report of the cancelled run comes in this turn of the event loop, once.
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, 1) << "a cancelled run reports once, in a later turn";
}
