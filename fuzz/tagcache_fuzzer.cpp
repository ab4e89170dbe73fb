// The tag cache kept in the settings folder: an index file, and one record of
// the data file turned back into a file's lines. The first byte chooses which
// the remaining bytes are. A damaged cache must cost only its entries.
#include "fuzzsupport.h"

#include "model/filetimes.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

#include <cstdlib>
#include <iterator>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    if (data[0] & 1) {
        const QString path = WriteInputFile(data + 1, size - 1, QStringLiteral(".idx"));
        TTagDatabase db;
        try {
            db.ReadIndex(path);
        } catch (const Exception&) {
        }
        (void)db.Entries();
    } else {
        TMemoryStream record(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)));
        TTagList model;
        const TFileStamps stamps{};
        if (model.LoadFromCacheStream(record, &stamps)) {
            // Values read from the record before its lines are made are the
            // values the lines give once made.
            const QStringView names[] = {u"TIT2", u"talb", u"TPE1", u"File_Name", u"COMM", u"TXXX"};
            QString peeked[std::size(names)];
            const bool read = model.PeekValues(names, peeked);
            (void)model.Text();
            if (read)
                for (size_t k = 0; k < std::size(names); ++k)
                    if (peeked[k] != model.Values(names[k].toString())) std::abort();
        }
    }
    return 0;
}
