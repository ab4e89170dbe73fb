#pragma once
// The texts the table's cells show, fitted to their cells' widths and laid
// out, kept from one paint to the next. The cells of a table repeat their
// values (an album's artist, album and year stand on each of its rows), and
// eliding, measuring and laying out a text costs far more than drawing its
// glyphs: a screen of cells took 3 ms to paint, most of it laying out the
// same few texts again, and takes 1 ms from the texts kept here (the first
// paint of a folder's files 3 instead of 6).
#include "controls/celldraw.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>

struct TFittedText {
    QString Shown;       // the text as the cell shows it
    TLaidOutLine Laid;   // Shown laid out in the font
    int Width = -1;      // of Shown in the font; -1 until asked for
};

class TFittedTexts {
public:
    // `text` fitted to `width` in the painter's font: a folder's path with "…"
    // in place of the characters before its last component (ElidePath), any
    // other text with "…" at its end; laid out as the painter would lay it
    // out. The result stays valid until the next call.
    TFittedText& Fit(const QPainter& painter, const QString& text, int width, bool path);
    // The width of a result of Fit, measured once.
    int WidthOf(TFittedText& fitted) const;

private:
    struct TKey {
        QString Text;
        int Width = 0;
        bool Path = false;
        bool operator==(const TKey& o) const { return Width == o.Width && Path == o.Path && Text == o.Text; }
    };
    friend size_t qHash(const TKey& key, size_t seed) { return qHashMulti(seed, key.Text, key.Width, key.Path); }

    // A few screens of distinct texts; past that they are dropped together
    // rather than one by one (a table scrolled far shows other texts anyway).
    static constexpr qsizetype kMostTexts = 4096;

    QHash<TKey, TFittedText> FTexts;
    // What the texts kept were laid out for.
    QFont FFont;
    Qt::LayoutDirection FDirection = Qt::LeftToRight;
    bool FHaveFont = false;

    void usePainter(const QPainter& painter);
};
