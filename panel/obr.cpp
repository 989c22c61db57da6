#include "panel/obr.h"

#include <QMouseEvent>

Obr::Obr(QWidget *parent)
    : QLabel(parent)
{
}

Obr::~Obr() = default;

void Obr::mousePressEvent(QMouseEvent *event)
{
    // Never handed on to QLabel (or the panel below), whichever button it was.
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit clicked();
}
