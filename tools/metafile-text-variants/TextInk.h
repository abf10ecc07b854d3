#pragma once
// The glyphs' ink of a rendering: the pixels where the variant with clear text differs from
// the variant without text (TextVariants.h).  Antialiased fringes fainter than the threshold
// are not ink.

#include <QImage>
#include <QString>

// A rendering read from a PNG, laid on white where it is transparent, as 32-bit RGB.
QImage LoadOnWhite(const QString& path);

// A 1-bit mask (Format_Mono, 1 where there is ink) of the two renderings' differences.
QImage TextInk(const QImage& clearText, const QImage& withoutText);
