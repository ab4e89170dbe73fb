// The tag cache kept in the settings folder: an index file, and one record of
// the data file turned back into a file's lines. The first byte chooses which
// the remaining bytes are. A damaged cache must cost only its entries.
#include "fuzzsupport.h"

#include "model/filetimes.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "platform/exceptions.h"
#include "platform/streams.h"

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
        if (model.LoadFromCacheStream(record, &stamps)) (void)model.Text();
    }
    return 0;
}
