#pragma once
// The channel count that an AAC decoder configuration ("esds" atom of an
// "mp4a" sample entry) gives. Writers commonly store a fixed 2 in the sample
// entry itself, so the decoder configuration is the one that tells the truth.
#include <QByteArray>

// `payload` is the "esds" payload (after its header: version, flags, then the
// descriptors). Returns 0 when the configuration names no channel count.
int ChannelsFromEsds(const QByteArray& payload);
