#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>

// A small painted tab button of the desktop panel: a translucent white
// trapezoid with a short bold label. The more opaque look marks the selected
// tab; the panel decides which one that is.
class GButton : public QWidget
{
    Q_OBJECT
public:
    explicit GButton(QWidget *parent = nullptr);
    ~GButton() override;

    // Paints the 40 x 15 button picture; text running past the right edge is clipped.
    QPixmap createbutton(int pointSize, QColor colour, float opacity, QString text);

    int pressState() const { return press; }
    QColor labelColour() const { return FPB; }
    QString label() const { return nameText; }

signals:
    void kliknute();

public slots:
    void setText(QString nameText);
    void setOPS(int press);
    void setFPB(QColor FPB);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QColor FPB;
    QString nameText;
    int press = 0;
    QPixmap buttonPicture;
};
