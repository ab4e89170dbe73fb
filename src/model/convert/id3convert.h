#pragma once
// MP3 files and the tag model: the frames of an open ID3v2 tag into key=value
// lines, and the lines back into the frames and the file. Frames and keys meet
// through the frame table: a frame is read only when the table has a row for its
// key, and only the rows writable for the file are written, so every other frame
// stays in the file as it was.
//
// Neither converter opens or closes the controller.
#include <QString>

class TTagList;
class TVkID3Controller;

// Fills the model from the tag the controller has read: the file-information
// pseudo keys, then one line per frame key (several frames of one key joined by
// CR LF). In info mode the readable listing of every frame is appended instead,
// under the section line "[ID3v2_Tags]".
void ID3v2ToTagList(TTagList& model, TVkID3Controller& controller, bool infoMode);

// Writes the model into the controller's tag and commits it to the file. The
// version comes from `style` (the model's Tag_Style value: "v2.4", "v2.3",
// "v2.2", "v2" keeps the tag's version, anything else writes ID3v2.3), the text
// encoding from ID3v2_Encoding and unsynchronisation from ID3v2_Unsync. After a
// successful commit with a version change the model's kind follows the version.
// Errors of the controller and the file pass to the caller. Takes the model's
// lock exclusively for the few values it puts back; the caller must not hold it.
bool TagListToID3v2(TTagList& model, TVkID3Controller& controller, const QString& style);
