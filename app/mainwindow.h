#pragma once

#include "station/currentreadings.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QNetworkAccessManager;
class QTimer;
class NMBarometer;
class NMCompass;
class NMTeplomer;
class NMVlhkomer;
class NMWind;
class Panel;
class StationReader;
class StationTransport;
class settings;

namespace Ui {
class MainWindow;
}

// The one desktop panel of the program.
extern Panel *panel;

// The main window: owns the station link, the latest readings, the gauges, the
// settings, the tray icon and every timer, and runs the reading cycle that
// feeds all of them. It starts hidden when there is a system tray to open it
// from, and shown otherwise.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The window takes the station transport; without one it talks to USB.
    // The network manager (not owned) carries every web request; without one
    // the panel makes its own.
    explicit MainWindow(std::unique_ptr<StationTransport> transport = {}, QNetworkAccessManager *network = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Where "now" comes from (tests replace it); the default is the local clock.
    static void setClock(Clock clock);
    static QDateTime now();

    // PNG quality of "widget.png"; 1 unless a long-run tool trades file size
    // for speed.
    static void setSnapshotQuality(int quality);

    // Tests force the tray's presence; -1 asks the desktop.
    static void setTrayAvailableOverride(int available);

    // What the Exit action does once the settings are saved. The default
    // leaves the event loop with status 0.
    void setExitHandler(std::function<void(int)> handler);

    void setIcon(int);

    // Read-only views for the program's tests and tools.
    const CurrentReadings &readings() const { return current; }
    bool isStationConnected() const { return stationConnected; }
    bool isStormActive() const { return stormActive; }
    double rememberedPressure() const { return previousPressure; }
    QSystemTrayIcon *tray() const { return trayIcon; }
    settings *settingsObject() const { return settingsObj; }
    const QPixmap &currentWeatherPicture() const { return weatherPicture; }
    const QImage &informationStrip() const { return infoStrip; }
    const QString &currentPictureFile() const { return weatherPictureFile; }
    bool trayAvailable() const { return hasTray; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void calculateSunrise();
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void pridaj();
    void readfromUSB();
    void getCas();
    void about();
    void savePNG();
    void zobraz();
    void koniec();
    void Burka();
    void BurkaVyp();
    void panelP();
    void nastavCas();
    void setNewValue();
    void WSettings();
    void UpdateSettings();
    void Notice();
    void SaveMemory();
    void pressure();
    void UpdatePanel();
    void TOutdoor();
    void TIndoor();
    void WindSpeed();
    void WindSpeedGust();
    void OK_Setting();
    void hideWindow();

private:
    // Colours, opacity, picture and readings to the panel (which paces the upload).
    void handOverToPanel();
    void createActions();
    void createTrayIcon();
    void appendLog(const char *fileName, double value, bool decodedReading);
    const QPixmap &backgroundPicture();

    Ui::MainWindow *form;
    NMBarometer *absoluteBarometer = nullptr;
    NMBarometer *relativeBarometer = nullptr;
    NMCompass *compass = nullptr;
    NMTeplomer *outdoorThermometer = nullptr;
    NMTeplomer *indoorThermometer = nullptr;
    NMWind *windGauge = nullptr;
    NMVlhkomer *outdoorHygrometer = nullptr;
    NMVlhkomer *indoorHygrometer = nullptr;
    settings *settingsObj = nullptr;

    std::unique_ptr<StationTransport> transport;
    std::unique_ptr<StationReader> station;
    CurrentReadings current;
    bool stationConnected = false;

    int readingMinutes = 1;
    double stationAltitude = 0.0;
    double latitude = 0.0;
    double longitude = 0.0;
    double timeZone = 0.0;
    QString backgroundPath;
    QPixmap weatherPicture;
    QString weatherPictureFile;
    QString timeText;
    int readingHour = 0;
    int readingMinute = 0;
    QDateTime sunriseTime;
    QDateTime sunsetTime;
    QDateTime hourMark;
    bool stormActive = false;
    double previousPressure = 0.0;
    QString spareText;

    QTimer *readingTimer = nullptr;
    QTimer *stormCheckTimer = nullptr;
    QTimer *clockTimer = nullptr;
    QTimer *stormTimer = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *aboutAction = nullptr;
    QAction *noticeAction = nullptr;
    QAction *panelAction = nullptr;
    QAction *showAction = nullptr;
    QAction *hideAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *exitAction = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    bool hasTray = false;

    int dragX = 0;
    int dragY = 0;

    QImage infoStrip;
    QPixmap separator;
    QPixmap background;
    QString backgroundLoadedFrom;
    std::function<void(int)> exitHandler;
};
