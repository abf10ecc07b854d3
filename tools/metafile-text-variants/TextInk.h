#pragma once
// The glyphs' ink of a rendering: the pixels where the variant with clear text differs from
// the variant without text (TextVariants.h), and that the metafile as it is shows as the
// clear variant does: glyphs that the rendering as it is loses or covers are no ink.
// Antialiased fringes fainter than the threshold are not ink.

#include <QImage>
#include <QString>

// A rendering read from a PNG, laid on white where it is transparent, as 32-bit RGB.
QImage LoadOnWhite(const QString& path);

// A 1-bit mask (Format_Mono, 1 where there is ink).  All three renderings are of one size.
QImage TextInk(const QImage& clearText, const QImage& withoutText, const QImage& asItIs);
