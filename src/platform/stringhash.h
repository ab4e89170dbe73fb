#pragma once
// Hash functors for std::unordered_map and std::unordered_set keyed by QString
// or QByteArray, for tables looked up once or more per frame or line read.
// Qt's own qHash with the process's random seed costs over 100 ns a key on
// Debian's Qt 6.4; these cost a few ns. Use them where the keys are few and
// short (names, identifiers) and lookups are in the hot path of reading files.
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <functional>
#include <string_view>

// Transparent: a table keyed by QString can be asked with a QStringView (with
// TStringEqual as its key equality), so a key built in a buffer needs no QString.
struct TStringHash {
    using is_transparent = void;
    size_t operator()(QStringView s) const noexcept
    {
        return std::hash<std::u16string_view>{}(std::u16string_view(s.utf16(), size_t(s.size())));
    }
    size_t operator()(const QString& s) const noexcept { return (*this)(QStringView(s)); }
};

struct TStringEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

struct TByteArrayHash {
    size_t operator()(const QByteArray& s) const noexcept
    {
        return std::hash<std::string_view>{}(std::string_view(s.constData(), size_t(s.size())));
    }
};
