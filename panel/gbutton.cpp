#include "panel/gbutton.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>

GButton::GButton(QWidget *parent)
    : QWidget(parent)
{
    // Until the panel hands over its text colour, the label follows the
    // widget's own palette so it is never drawn with an invalid colour.
    FPB = palette().color(QPalette::WindowText);
    setGeometry(0, 0, 40, 15);
    show();
}

GButton::~GButton() = default;

QPixmap GButton::createbutton(int pointSize, QColor colour, float opacity, QString text)
{
    // Wide at the bottom, narrow at the top, in pixels of the 40 x 15 picture.
    static const QPointF trapezoid[4] = {
        QPointF(0.0, 15.0), QPointF(5.0, 0.0), QPointF(35.0, 0.0), QPointF(40.0, 15.0)
    };

    QPixmap picture(40, 15);
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setOpacity(opacity);
    painter.drawPolygon(trapezoid, 4, Qt::OddEvenFill);

    painter.setOpacity(1.0);
    painter.setPen(colour);
    QFont font(QStringLiteral("Sans"), pointSize, QFont::Bold, false);
    painter.setFont(font);
    painter.drawText(QPointF(8.0, 12.0), text);
    painter.end();
    return picture;
}

void GButton::setText(QString text)
{
    nameText = text;
}

void GButton::setOPS(int state)
{
    press = state;
}

void GButton::setFPB(QColor colour)
{
    FPB = colour;
    update();
}

void GButton::mousePressEvent(QMouseEvent *event)
{
    // The press is consumed either way, so it never starts a drag of the panel.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        update();
        emit kliknute();
    }
}

void GButton::paintEvent(QPaintEvent *)
{
    buttonPicture = createbutton(8, FPB, press == 1 ? 0.4f : 0.2f, nameText);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPixmap(0, 0, buttonPicture);
}
