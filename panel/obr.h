#pragma once

#include <QLabel>

// A picture label that reports a left click; the panel uses two of them as
// clickable thumbnails of its picture pages.
class Obr : public QLabel
{
    Q_OBJECT
public:
    explicit Obr(QWidget *parent = nullptr);
    ~Obr() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
