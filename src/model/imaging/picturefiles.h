#pragma once
// The picture-open dialog's filter. Which names count as pictures is
// IsPictureFileExt (model/pictures/picturefileext.h), over the same masks.
#include <QString>

// The filter as the file dialog takes it ("description (*.a *.b);;..."), in
// the designed order.
QString OpenPictureFilter();
