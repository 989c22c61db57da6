#pragma once

#include <QColor>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include "server/communication.h"

class GButton;
class Obr;
class QNetworkAccessManager;
class QPropertyAnimation;
class web;

namespace Ui {
class Panel;
}

// The translucent desktop summary: clock, weather picture and the latest
// readings, with three tabs that fold a lower part open to show web pictures.
// It also paces the upload of readings and the refresh of the web picture.
class Panel : public QMainWindow
{
    Q_OBJECT
public:
    // An empty picture address means the built-in world weather summary. The
    // manager is not owned; it is shared by the web picture and the uploads.
    explicit Panel(QWidget *parent = nullptr, const QString &webPictureUrl = QString(),
                   QNetworkAccessManager *manager = nullptr);
    ~Panel() override;

    void setObr(double latitude, double longitude, float altitude, QPixmap weatherPicture,
                float outdoorTemperature, float indoorTemperature, float outdoorHumidity,
                float indoorHumidity, float relativePressure, float absolutePressure,
                float windSpeed, QString windDirectionName, float windDirectionDegrees,
                int timeZone, QString userName, int proxyEnabled, QString proxyHost,
                int proxyPort);

    // The web picture refreshed with every upload.
    QString webPictureUrl() const { return pictureUrl; }
    void setWebPictureUrl(const QString &address);

    int currentPage() const { return page; }
    int isExpanded() const { return expanded; }
    int uploadCount() const { return uploadCounter; }

    // Reading interval in minutes, copied in by the main window; starts at 1
    // so the pacing never divides by zero.
    int readingMinutes = 1;

    communication *comm = nullptr;   // owned; the main window fills its proxy and server fields
    web *webView = nullptr;          // owned top-level "Web Image:" window
    Obr *thumb1 = nullptr;           // page 3 thumbnail
    Obr *thumb2 = nullptr;           // page 2 thumbnail
    GButton *button1 = nullptr;
    GButton *button2 = nullptr;
    GButton *button3 = nullptr;

public slots:
    void cas();
    void Web();
    void Web2();
    void setFarbaPisma(QColor farbaP);
    void setFarbaPanelu(QColor farbaPP);
    void setOpacityPanel(int opacity);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void animacia();
    void klik();
    void animuj();
    void klik1();
    void klik2();
    void klik3();
    void zobrazWeb();
    void zobrazWeb2();

private:
    QPalette textPalette() const;

    Ui::Panel *ui = nullptr;
    QString pictureUrl;
    int dragX = 0;
    int dragY = 0;
    int expanded = 0;
    int page = 0;
    int paintedPage = 0;
    int uploadCounter = 30;
    QPointer<QPropertyAnimation> expandAnimation;
    QPointer<QPropertyAnimation> collapseAnimation;
    QColor farbaP = QColor(100, 100, 255, 255);
    QColor farbaPP = QColor(0, 0, 0, 255);
    float opacity = 0.5f;
};
