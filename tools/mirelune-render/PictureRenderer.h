#pragma once
// The viewer's own pipeline, headless: the application object (offscreen, with its fonts),
// the main window with its option controls and its picture view, the container's loading
// and the view's paint cycle.  What it returns are the view's pixels, as the viewer would
// put them on the screen for a client area of that size.

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "picture/Graphic.h"
#include "tools/mirelune-render/RenderOptions.h"

struct TRendering {
  QImage Pixels;                 // the view's client area
  int32_t Width = 0, Height = 0;  // the picture's own size
  std::string Format;             // pixel format of a bitmap or JPEG picture, else the kind's name
  std::string Kind;               // the graphic's class name
  TRect Target;                   // where the view drew the picture, in the view's pixels
};

// Renders options.Input into a view of options.View (the picture's own size when none),
// with the JPEG options and the window's colour given.  Raises the program's exceptions
// (a picture that cannot be read, a decoding that fails while painting) with the text the
// viewer's message box shows.
// Each progress report of the picture goes to onProgress when it is set.
TRendering RenderPicture(const TRenderOptions& options, const TProgressEvent& onProgress = nullptr);

// The picture at path as the viewer shows it in a view of that size (default options): the
// entry for thumbnails.
QImage RenderPictureFile(const std::string& path, QSize view);
