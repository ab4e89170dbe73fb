/*
 * Maps a frame class to the object that stores and parses frames of that class, and decides per
 * class whether one more frame of a given kind may join a tag. CreateID3Frame passes the
 * controller to the new frame's constructor. ID3ClassCanAddFrame either uses the check of the
 * class that implements the frame, always allows the addition, or allows a single frame per kind
 * by asking the controller.
 */
#include "tag/id3/id3framefactory.h"

#include "tag/id3/id3binaryframes.h"
#include "tag/id3/id3contentframes.h"
#include "tag/id3/id3controller.h"
#include "tag/id3/id3counterframes.h"
#include "tag/id3/id3textframes.h"
#include "tag/id3/id3urlframes.h"

std::unique_ptr<TVkID3Frame> CreateID3Frame(TVkID3FrameClass cls, TVkID3Controller* c)
{
    using C = TVkID3FrameClass;
    switch (cls) {
    case C::Skip: return std::make_unique<TVkID3SkipFrame>(c);
    case C::Binary: return std::make_unique<TVkID3BinaryFrame>(c);
    case C::Picture: return std::make_unique<TVkID3PictureFrame>(c);
    case C::GeneralObj: return std::make_unique<TVkID3GeneralObjFrame>(c);
    case C::AudioEncryption: return std::make_unique<TVkID3AudioEncryptionFrame>(c);
    case C::Text: return std::make_unique<TVkID3TextFrame>(c);
    case C::SimpleList: return std::make_unique<TVkID3SimpleListFrame>(c);
    case C::Number: return std::make_unique<TVkID3NumberFrame>(c);
    case C::Timestamp: return std::make_unique<TVkID3TimestampFrame>(c);
    case C::User: return std::make_unique<TVkID3UserFrame>(c);
    case C::URL: return std::make_unique<TVkID3URLFrame>(c);
    case C::URLUser: return std::make_unique<TVkID3URLUserFrame>(c);
    case C::Content: return std::make_unique<TVkID3ContentFrame>(c);
    case C::DoubleList: return std::make_unique<TVkID3DoubleListFrame>(c);
    case C::PlayCounter: return std::make_unique<TVkID3PlayCounterFrame>(c);
    case C::Popularimeter: return std::make_unique<TVkID3PopularimeterFrame>(c);
    case C::Ownership: return std::make_unique<TVkID3OwnershipFrame>(c);
    case C::TermsOfUse: return std::make_unique<TVkID3TermsOfUseFrame>(c);
    }
    // Reached only for a class value outside the listed cases, which then gets a skip frame just
    // as Skip does.
    return std::make_unique<TVkID3SkipFrame>(c);
}

bool ID3ClassCanAddFrame(TVkID3FrameClass cls, const TVkID3Controller* c, TVkID3FrameID id)
{
    using C = TVkID3FrameClass;
    switch (cls) {
    // Skip frames are judged by the binary frame rule.
    case C::Skip:
    case C::Binary: return TVkID3BinaryFrame::CanAddFrame(c, id);
    case C::Picture:
    case C::GeneralObj:
    case C::AudioEncryption:
    case C::User:
    case C::URLUser:
    case C::Content:
    // These classes accept any number of frames of the same kind, so no check is made.
    case C::Popularimeter: return true;
    case C::Text:
    case C::SimpleList:
    case C::Number:
    // The four text-based classes share the custom text frame's rule.
    case C::Timestamp: return TVkID3CustomTextFrame::CanAddFrame(c, id);
    case C::URL: return TVkID3URLFrame::CanAddFrame(c, id);
    case C::DoubleList:
    case C::PlayCounter:
    case C::Ownership:
    // One frame per kind: allowed only while the controller holds no frame with this id.
    case C::TermsOfUse: return !c->HasFrame(id);
    }
    // A class value not listed above may not be added.
    return false;
}
