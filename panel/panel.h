#pragma once

#include <QColor>
#include <QMainWindow>
#include <QDateTime>
#include <QPixmap>
#include <QMenu>
#include <QPointer>
#include <QString>

#include "common/clock.h"
#include "common/units.h"
#include "station/currentreadings.h"
#include "station/recordfields.h"

struct SettingsData;
class GButton;
class Obr;
class QNetworkAccessManager;
class QPropertyAnimation;
class QLabel;
class QMenu;
class QTimer;
class web;

namespace Ui {
class Panel;
}

// The translucent desktop summary: clock, weather picture and the latest
// readings, with three tabs that fold a lower part open to show web pictures.
// It only presents: readings, settings and the moments to refresh the web
// picture are handed to it.
class Panel : public QMainWindow
{
    Q_OBJECT
public:
    // An empty picture address means the built-in world weather summary. The
    // manager is not owned; it carries the web picture. The clock (not owned)
    // drives the panel's clock and date.
    explicit Panel(QWidget *parent = nullptr, const QString &webPictureUrl = QString(),
                   QNetworkAccessManager *manager = nullptr, const Clock &clock = Clock::system());
    ~Panel() override;

    // Shows the weather picture and the readings; a value whose field is not
    // current (a lost sensor, no reading yet) shows as "--".
    void setObr(const QPixmap &weatherPicture, const CurrentReadings &values,
                RecordFields current = allRecordFields());

    // The light sensor's line (solar radiation and UV index) under the wind,
    // on a station that has one; hidden, not dashed, on one without. A
    // value whose field is not current shows as "--".
    void setSolar(bool sensorPresent, const CurrentReadings &values, RecordFields current);
    QString solarText() const;

    // A short line on the panel about files that are not being saved, with
    // the details in its tooltip; empty hides it.
    void setProblemText(const QString &line, const QString &details);
    QString problemText() const;

    // A short line on the panel while something long is under way (reading
    // the station's history), with the details in its tooltip; empty hides it.
    void setProgressText(const QString &line, const QString &details);
    QString progressText() const;

    // The web picture refreshed with every upload.
    QString webPictureUrl() const { return pictureUrl; }
    void setWebPictureUrl(const QString &address);

    // The project's web site, whose station page the page 2 thumbnail opens.
    void setStationSite(const QString &serverUrl);

    // The menu a right click on the panel opens (not owned); none by default.
    void setContextMenu(QMenu *menu);
    QMenu *contextMenu() const { return menu; }

    // A time of day as the panel's clock shows it, in the user's language.
    static QString clockText(const QTime &time);

    int currentPage() const { return page; }
    int isExpanded() const { return expanded; }
    QColor textColour() const { return farbaP; }
    QColor backgroundColour() const { return farbaPP; }

    web *webView = nullptr;          // owned top-level "Web Image:" window
    Obr *thumb1 = nullptr;           // page 3 thumbnail
    Obr *thumb2 = nullptr;           // page 2 thumbnail
    GButton *button1 = nullptr;
    GButton *button2 = nullptr;
    GButton *button3 = nullptr;

public slots:
    // Sets the clock's labels; returns the moment they show.
    QDateTime cas();
    void Web();
    void Web2();
    void setFarbaPisma(QColor farbaP);
    void setFarbaPanelu(QColor farbaPP);
    void setOpacityPanel(int opacity);
    // Colours, opacity and the web picture address; the whole panel repaints.
    void applySettings(const SettingsData &settings);
    // Loads the web picture again (it follows the uploads).
    void refreshWebPicture();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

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

    // What the cached background was drawn for.
    struct BackgroundKey
    {
        QSize size;
        qreal ratio = 0;
        QColor colour;
        float opacity = 0;
        int expanded = 0;
        bool operator==(const BackgroundKey &o) const
        {
            return size == o.size && ratio == o.ratio && colour == o.colour && opacity == o.opacity
                   && expanded == o.expanded;
        }
    };
    QPixmap background;
    BackgroundKey backgroundKey;

    Ui::Panel *ui = nullptr;
    QString pictureUrl;
    QString stationSite;
    QString stationName;   // the station's name on the server; empty: anonymous
    Units units;           // what the readings are shown in
    QLabel *problemLine = nullptr;
    QPointer<QMenu> menu;
    QLabel *progressLine = nullptr;
    const Clock &clock;
    QTimer *clockTimer = nullptr;
    int dragX = 0;
    int dragY = 0;
    int expanded = 0;
    int page = 0;
    int paintedPage = 0;
    QPointer<QPropertyAnimation> expandAnimation;
    QPointer<QPropertyAnimation> collapseAnimation;
    QColor farbaP = QColor(100, 100, 255, 255);
    QColor farbaPP = QColor(0, 0, 0, 255);
    float opacity = 0.5f;
};
