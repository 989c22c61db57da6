#pragma once

#include "common/fileproblems.h"
#include "engine/reading.h"
#include "settings/settingsdata.h"

#include <QMainWindow>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThreadPool>

#include <functional>
#include <memory>

class Clock;
class QAction;
class QMenu;
class QNetworkAccessManager;
class QThread;
class NMBarometer;
class NMCompass;
class NMTeplomer;
class NMVlhkomer;
class NMWind;
class Panel;
class ReadingEngine;
class StationTransport;
class communication;
class settings;

namespace Ui {
class MainWindow;
}

// The one desktop panel of the program.
extern Panel *panel;

// The main window: builds the parts of the program and wires them, and
// presents what the reading engine hands it on the gauges, the information
// strip, the tray and the panel. It starts hidden when there is a system tray
// to open it from, and shown otherwise.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // The window takes the station transport; without one it talks to USB.
    // The network manager (not owned) carries every web request; without one
    // the parts make their own. The clock (not owned, outliving the window)
    // is the whole program's "now"; without one it is the desktop's clock.
    explicit MainWindow(std::unique_ptr<StationTransport> transport = {}, QNetworkAccessManager *network = nullptr,
                        const Clock *clock = nullptr, QWidget *parent = nullptr);
    ~MainWindow() override;

    // PNG quality of "widget.png"; 50 unless a tool or test trades file size
    // for speed.
    static void setSnapshotQuality(int quality);
    static int snapshotQualityInUse();

    // Long-run tools and benchmarks drive every cycle themselves (readfromUSB)
    // and turn the reading timer off; the program keeps it on.
    static void setTimedReadings(bool timed);

    // Tests force the tray's presence; -1 asks the desktop.
    static void setTrayAvailableOverride(int available);

    // What the Exit action does once the settings are saved. The default
    // leaves the event loop with status 0.
    void setExitHandler(std::function<void(int)> handler);

    void setIcon(int);

    // Stops the reading engine and lets the last picture be written: a cycle
    // under way ends at its next transfer, and each waits at most ShutDownMs.
    // True when both ended in time (a later call tells how the first went).
    // Exit and the destructor call it.
    static constexpr int ShutDownMs = 2000;
    bool shutDown();

    // Read-only views for the program's tests and tools.
    const Reading &latestReading() const { return reading; }
    const CurrentReadings &readings() const { return reading.values; }
    bool isStationConnected() const { return reading.stationConnected; }
    bool isStormActive() const;
    double rememberedPressure() const;
    ReadingEngine *engine() const { return readingEngine; }
    communication *serverLink() const { return comm; }
    QSystemTrayIcon *tray() const { return trayIcon; }
    settings *settingsObject() const { return settingsObj; }
    const QPixmap &currentWeatherPicture() const { return weatherPicture; }
    const QImage &informationStrip() const { return infoStrip; }
    const QString &currentPictureFile() const { return weatherPictureFile; }
    bool trayAvailable() const { return hasTray; }
    QStringList fileProblemMessages() const { return fileProblems.messages(); }
    // The line about the station's history being read, or empty.
    QString historyProgressText() const { return historyLine; }

signals:
    // A reading was presented (gauges, tooltip, panel, strip).
    void readingShown();
    // "widget.png" was written (or failed to be).
    void snapshotSaved(bool written);

public slots:
    // What File › Exit does: saves the settings with the panel's position,
    // stops the engine and leaves.
    void saveAndQuit();
    // Presents one reading: gauges, tooltip, weather picture, panel, strip
    // and "widget.png".
    void showReading(const Reading &reading);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void pridaj();
    void readfromUSB();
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
    void Notice();
    void SaveMemory();
    void UpdatePanel();
    void OK_Setting(const SettingsData &settings);
    void hideWindow();
    void uploadDue(const Reading &reading);
    void snapshotWritten(bool written, const QString &error);
    // Writing one kind of file failed (told once) or works again.
    void fileProblem(const QString &kind, const QString &message);
    void fileProblemCleared(const QString &kind);
    // The station's history is being read (0-99 %) or is done (100).
    void historyProgress(int percent);
    void archiveSetAside(const QString &message);

private:
    void updateTrayToolTip();
    // Gauges whose field is not current say so on their face.
    void markNotCurrentGauges();
    void createActions();
    void createTrayIcon();
    const QPixmap &backgroundPicture();
    void showFileProblems();
    void noteSettingsFile();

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
    communication *comm = nullptr;

    const Clock &clock;
    ReadingEngine *readingEngine = nullptr;   // lives on engineThread, deleted there when it ends
    QThread *engineThread = nullptr;
    QThreadPool snapshotWriter;
    bool stoppedInTime = true;
    Reading reading;
    SettingsData settingsValue;
    FileProblems fileProblems;
    QString historyLine;

    QPixmap weatherPicture;
    QString weatherPictureFile;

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
