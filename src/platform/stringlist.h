#pragma once
// The string list used throughout the program: an ordered list of strings, each
// with an optional object pointer, with name=value access, comma and delimited
// text, and optional sorting. The rules follow the class library the program was
// designed around, exactly, because tag and settings code depends on them:
//  - IndexOf/IndexOfName/Find compare ignoring case unless CaseSensitive is set;
//  - a line without the separator has an empty name;
//  - setting a value to "" deletes the line;
//  - Text joins with CR LF and splits at CR LF, LF or CR.
// A subclass may make its lines on first use (FillLines): every member that
// reads or changes the lines, or copies another list's, asks for them first.
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <span>
#include <vector>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    TStringList(const TStringList& other) { copyFrom(other); }
    TStringList& operator=(const TStringList& other);
    virtual ~TStringList() = default;

    int Count() const { fill(); return int(FItems.size()); }
    bool IsEmpty() const { fill(); return FItems.isEmpty(); }
    // Room for `count` lines, so that adding that many allocates once.
    void Reserve(int count) { fill(); FItems.reserve(count); }

    const QString& operator[](int index) const;
    const QString& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, const QString& s);   // raises on a sorted list
    void* Objects(int index) const;
    void SetObjects(int index, void* obj);
    qintptr ObjectInt(int index) const { return reinterpret_cast<qintptr>(Objects(index)); }

    int Add(const QString& s) { return AddObject(s, nullptr); }
    int AddObject(const QString& s, void* obj);
    void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& other);
    void Append(const QString& s) { Add(s); }
    void Insert(int index, const QString& s) { InsertObject(index, s, nullptr); }
    void InsertObject(int index, const QString& s, void* obj);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList& other);   // strings, objects and settings
    bool Equals(const TStringList& other) const;

    int IndexOf(const QString& s) const;
    int IndexOfObject(const void* obj) const;
    int IndexOfName(const QString& name) const { return IndexOfName(QStringView(name)); }
    int IndexOfName(QStringView name) const;
    // IndexOfName of each of `names` into `indexes` (same size), found in one
    // pass over the lines: for several names cheaper than a lookup of each.
    void IndexOfNames(std::span<const QStringView> names, std::span<int> indexes) const;
    // Binary search on a sorted list: true when found; index receives the
    // position of the match or where it would be inserted.
    bool Find(const QString& s, int& index) const;

    QString Names(int index) const;
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);
    // Keeps a hashed index of the names from now on (as SetValues does on a
    // long list), so that many lookups in a list that is read more than it is
    // changed cost one comparison each.
    void IndexNames();
    // True when every line is name=value with a name and a value and no name
    // repeats (as IndexOfName compares names). Keeps the index of IndexNames.
    bool EveryLineUniquelyNamed();
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);
    QChar NameValueSeparator = QChar('=');

    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter = QChar(',');
    QChar QuoteChar = QChar('"');
    bool StrictDelimiter = false;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    TDuplicates Duplicates = dupIgnore;
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);
    void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    // Compares as IndexOf and sorting do (case rule of this list).
    int CompareStrings(const QString& a, const QString& b) const;

    QStringList ToQStringList() const;
    static TStringList FromQStringList(const QStringList& l);

    // Files: the text with a byte-order mark decides the encoding on load
    // (UTF-8, UTF-16 LE/BE), otherwise `defaultUtf8` chooses UTF-8 or the ANSI
    // code page. Raises EFOpenError/EWriteError.
    void LoadFromFile(const QString& fileName, bool defaultUtf8 = false);
    void SaveToFile(const QString& fileName, bool utf8WithBom = true) const;

protected:
    // Lines made on first use. While FUnfilled is set, the first member that
    // touches the lines calls FillLines, which must add them, clear the flag
    // (release) and make callers on other threads wait until it has; the
    // calls the fill itself makes must pass through (the flag is still set).
    void fill() const
    {
        if (FUnfilled.load(std::memory_order_acquire)) FillLines();
    }
    virtual void FillLines() const {}
    mutable std::atomic<bool> FUnfilled{false};

private:
    struct Item { QString s; void* obj = nullptr; };
    // Where each name's first line is, hashed by the name as this list compares
    // names, so that SetValues and IndexOfName on a long list need not scan it.
    // SetValues builds it (a const lookup never does: workers look up names
    // concurrently); appending a line and replacing a line's value keep it;
    // every other change drops it. A copy starts without one.
    struct NameIndex {
        std::vector<int> cells;   // line index + 1; 0 marks a free slot
        int used = 0;
        bool valid = false;
        QChar separator;          // the rules it was built under
        bool caseSensitive = false;
        NameIndex() = default;
        NameIndex(const NameIndex&) {}
        NameIndex& operator=(const NameIndex&) { valid = false; return *this; }
    };
    QVector<Item> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    NameIndex FNameIndex;

    void checkIndex(int index) const;
    void copyFrom(const TStringList& other);
    bool sameString(QStringView a, QStringView b) const;
    bool sameName(QStringView a, QStringView b) const;
    QString nameValueLine(const QString& name, const QString& value) const;
    void insertItem(int index, const QString& s, void* obj);
    bool nameIndexUsable() const;
    size_t nameHash(QStringView name) const;
    bool lineHasName(int index, QStringView name) const;
    int indexedName(QStringView name) const;
    void buildNameIndex();
    void indexLine(int index);
    void dropNameIndex() { FNameIndex.valid = false; }
    QString delimitedText(QChar delim, QChar quote, bool strict) const;
    void setDelimitedText(const QString& text, QChar delim, QChar quote, bool strict);
};
