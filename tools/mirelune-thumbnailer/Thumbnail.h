#pragma once
// A thumbnail drawn through the viewer's own readers and drawing code.

#include <QImage>
#include <string>

// Loads the picture at `path` (its kind from the name's extension, else from its first
// bytes) and draws it as the viewer's main view would in a size x size view: at its own
// size when it fits, shrunk with its proportions kept when it does not.  Parts the picture
// leaves undrawn (an icon's mask, a metafile's background) are transparent.  Answers a null
// image for a picture without pixels; raises the readers' own exceptions for one that cannot
// be read.
QImage MakeThumbnail(const std::string& path, int size);
