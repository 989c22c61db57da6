#pragma once

#include <QPixmap>
#include <QString>

// The tag beside a row of gauges: its picture (obr/outdoor.png or
// obr/indoor.png, drawn without words) with the row's name written up it in
// the user's language, at the screen's pixel ratio so the letters stay sharp.
// A name too long for the tag is written smaller; an empty picture stays empty.
QPixmap sideTag(const QPixmap &tag, const QString &word, qreal devicePixelRatio);
