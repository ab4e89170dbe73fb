#pragma once
// MP4 files and the tag model: item-list atoms to and from the frames that have
// an MP4 box in the frame table.
class TTagList;
class TVkTagMP4;

// Fills the model from a tag object that has read the file. In info mode the
// raw item lines (and the chapter list) are listed instead of frame values.
void Mp4ToTagList(TTagList& model, TVkTagMP4& mp4, bool infoMode);
// Writes the model into a tag object that read the file without its Nero data,
// keeps the object in the model and starts the writer thread (which posts
// WM_TAGWRITER_DONE).
bool TagListToMp4(TTagList& model, TVkTagMP4& mp4, int resultCode);
