// The settings file: the INI text in any encoding, then what the program builds
// from it at start (the options with their lists and grids, the frame table,
// the option dialog's state, the shortcuts, the fonts).
#include "fuzzsupport.h"

#include "model/frames/frametable.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "platform/stringlist.h"
#include "settings/fontpersist.h"
#include "settings/optionstore.h"
#include "settings/sectionrows.h"
#include "settings/shortcutstore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    const QString path = WriteInputFile(data, size, QStringLiteral(".ini"));
    try {
        TMemIniFile ini(path);
        TStringList sections;
        ini.ReadSections(sections);
        for (int i = 0; i < sections.Count() && i < 64; ++i) {
            TStringList values;
            ini.ReadSectionValues(sections[i], values);
            QStringList list;
            LoadStringsFromIni(ini, list, sections[i]);
        }
        QList<int> notices;
        const TOptions options = CreateOptions(ini, &notices);
        (void)ReadOptionDialogState(ini, TOptionDialogState(), 12);
        TFrameTable table;
        table.LoadFrameTable(ini);
        QList<TShortCutItem> shortcuts{{QStringLiteral("ActionOpen"), 0}, {QStringLiteral("ActionSave"), 0}};
        ReadShortCuts(ini, kSectionShortCut, shortcuts);
        TFont font;
        CommaTextToFont(ini, font, QStringLiteral("Font"), QStringLiteral("Grid"));
        IniKeysToFont(ini, QStringLiteral("Font"), font, 1);
    } catch (const Exception&) {
    }
    return 0;
}
