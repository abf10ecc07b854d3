#pragma once
// A thumbnail drawn through the viewer's own pipeline (the render tool's PictureRenderer).

#include <QImage>
#include <string>

// Loads the picture at `path` (its kind from the name's extension, else from its first
// bytes) and draws it as the viewer's main view does in a size x size view: at its own size
// when it fits, shrunk with its proportions kept when it does not (an icon, which the view
// shows at its own size, is drawn whole and shrunk).  Parts the picture leaves undrawn (an
// icon's mask, a metafile's background) are transparent.  Answers a null image for a picture
// without pixels; raises the program's exceptions for one that cannot be read or drawn.
QImage MakeThumbnail(const std::string& path, int size);
