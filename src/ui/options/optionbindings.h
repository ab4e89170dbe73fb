#pragma once
// The binding of the options dialog's controls to the fields of TOptions: one
// entry per control, which puts a field's value into its control and takes it
// back. The pages register their controls as they build them.
#include "settings/options.h"

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QSlider;
class QSpinBox;
class TColourPanel;
class TRadioGroup;
class TVkStrGrid;

class TOptionBindings {
public:
    void Check(QCheckBox* box, bool TOptions::*field);
    void Radio(TRadioGroup* group, int TOptions::*field);
    // A fixed list: an index outside the items selects none.
    void ComboIndex(QComboBox* combo, int TOptions::*field);
    void ComboText(QComboBox* combo, QString TOptions::*field);
    void Spin(QSpinBox* spin, int TOptions::*field);
    void Slider(QSlider* slider, int TOptions::*field);
    void Lines(QPlainTextEdit* memo, QStringList TOptions::*field);
    void CheckList(QListWidget* list, QList<TCheckItem> TOptions::*field);
    void PanelColor(TColourPanel* panel, TColor TOptions::*field);
    void PanelFontColor(TColourPanel* panel, TColor TOptions::*field);
    void Grid(TVkStrGrid* grid, TOptionGrid TOptions::*field);
    void Text(QLineEdit* edit, QString TOptions::*field);

    void Load(const TOptions& options) const;
    void Store(TOptions& options) const;

private:
    struct Entry {
        std::function<void(const TOptions&)> load;
        std::function<void(TOptions&)> store;
    };
    std::vector<Entry> FEntries;
};

// The cells, counts and column widths of an option grid in a string grid, and back.
void ShowOptionGrid(TVkStrGrid& grid, const TOptionGrid& cells);
void TakeOptionGrid(const TVkStrGrid& grid, TOptionGrid& cells);
// The lines of a memo as a list (a memo's last line break ends its last line).
QStringList MemoLines(const QPlainTextEdit* memo);
void SetMemoLines(QPlainTextEdit* memo, const QStringList& lines);
