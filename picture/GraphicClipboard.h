#pragma once
// Copying a graphic to the system clipboard and pasting the clipboard's picture into one,
// through the graphic's clipboard slots.

#include "picture/Graphic.h"

// Replaces the clipboard's content by the graphic in its own format, with its palette.
// Raises what the graphic raises, or EClipboardException "Impossible d'ouvrir le
// presse-papiers" when there is no clipboard.
void CopyToClipboard(TGraphic& graphic);

// Gives the graphic the clipboard's data of a format and the palette beside it; a format
// the clipboard lacks reaches the graphic as nothing, which it refuses.
void PasteFromClipboard(TGraphic& graphic, gdi::TClipboardFormat format);
