/*
 * Moves a picture between a graphic and the system clipboard: copying takes the graphic's format,
 * data and palette and hands them on, and pasting gives the clipboard's data and palette to the
 * graphic.
 */
#include "picture/GraphicClipboard.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Messages.h"

void CopyToClipboard(TGraphic& graphic) {
  gdi::TClipboardFormat format = 0;
  gdi::HCLIPDATA data;
  gdi::HPALETTE palette;
  graphic.SaveClipboardData(format, data, palette);
  if (!gdi::SetClipboardData(format, data, palette)) throw EClipboardException(msg::SCannotOpenClipboard);
}

void PasteFromClipboard(TGraphic& graphic, gdi::TClipboardFormat format) {
  graphic.LoadClipboardData(format, gdi::GetClipboardData(format), gdi::GetClipboardPalette());
}
