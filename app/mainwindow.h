#pragma once

#include "common/fileproblems.h"
#include "history/chartdata.h"
#include "engine/reading.h"
#include "settings/settingsdata.h"
// Whole, not declared: Qt 6 makes a meta type of the window, whose default
// arguments destroy a transport.
#include "station/stationtransport.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>

class Clock;
class HistorySource;
class HistoryWindow;
class QAction;
class QDialog;
class QGraphicsProxyWidget;
class QGraphicsView;
class QPainter;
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
class communication;
class ServicePublishers;
class MqttPublisher;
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

    // The window's size, and that of "widget.png", on a screen large enough.
    static constexpr QSize FullSize{1000, 715};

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

    // What the History window reads; without one it shows "No readings yet".
    void setHistorySource(std::shared_ptr<const HistorySource> source);
    HistoryWindow *history() const { return historyWindow; }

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
    // 1 when the window shows at full size, less when scaled to fit its screen.
    qreal shownScale() const { return contentScale; }
    // The panel's context menu: the program stays reachable from the panel
    // even where there is no tray.
    QMenu *panelMenu() const { return panelContextMenu; }
    // Adds an entry to the panel's menu, after Settings and before Quit (the
    // place for windows such as a history of the readings).
    void addPanelMenuAction(QAction *action);
    QStringList fileProblemMessages() const { return fileProblems.messages(); }
    // The line about the station's history being read, or empty.
    QString historyProgressText() const { return historyLine; }
    // This month's rain (mm) as the strip, the tooltip and the History window
    // tell it; NaN while no record tells it.
    double monthRain() const;
    // True while the rain figures of the history are being worked out.
    bool isRainBeingWorkedOut() const { return rainAsking; }
    // What Help › Notice says about the station in use.
    enum class StationNotice { NotReached, Reached, Simulated };
    StationNotice stationNotice() const;

signals:
    // A reading was presented (gauges, tooltip, panel, strip).
    void readingShown();
    // "widget.png" was written (or failed to be).
    void snapshotSaved(bool written);
    // A message went to the desktop through the tray icon.
    void trayMessageShown(const QString &title, const QString &text);

public slots:
    // What File › Exit does: saves the settings with the panel's position,
    // stops the engine and leaves.
    void saveAndQuit();
    // Shows the window, restored and raised, and asks for the focus: the
    // panel's "Show window" and a second start of the program use it.
    void bringForward();
    // Presents one reading: gauges, tooltip, weather picture, panel, strip
    // and "widget.png".
    void showReading(const Reading &reading);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // With a tray the window only hides; without one there would be no way
    // back to it, so closing it leaves like File › Exit.
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private slots:
    void iconActivated(QSystemTrayIcon::ActivationReason reason);
    void pridaj();
    void readfromUSB();
    void about();
    void showHistory();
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
    // The gauges' scales and readouts in these units.
    void showUnits(const Units &units);
    void hideWindow();
    void uploadDue(const Reading &reading);
    void snapshotWritten(bool written, const QString &error);
    // Writing one kind of file failed (told once) or works again.
    void fileProblem(const QString &kind, const QString &message);
    void fileProblemCleared(const QString &kind);
    // Keeps the window, the panel and the open dialogs on the screens there
    // are, and the window within its screen (scaled down when it is small).
    void keepOnScreen();
    // The station's history is being read (0-99 %) or is done (100).
    void historyProgress(int percent);
    void archiveSetAside(const QString &message);

private:
    void updateTrayToolTip();
    // Dew point, feels like, wind chill and heat index of this reading.
    QString derivedLines() const;
    // Gauges whose field is not current say so on their face.
    void markNotCurrentGauges();
    // The tooltip's lines of the light sensor and the station's kind; empty
    // for a station without one.
    QString solarLines() const;
    // The tooltip's line of rain today and this month; empty when unknown.
    QString rainLine() const;
    // Rain today and this month, from the history the History window reads
    // when there is one (so the three places tell the same figure), else from
    // the reading engine's archive totals.
    double todayRain() const;
    // Works the rain figures out again from the history, on a worker thread,
    // when they are older than a few minutes (or now, when forced).
    void refreshRain(bool force = false);
    void takeRainFigures(const ChartData &data);
    // The tray's entries follow the window and the panel.
    void updateWindowActions();
    void createActions();
    void createTrayIcon();
    void createPanelMenu();
    void watchScreens();
    void trayMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon);
    void setContentScale(qreal scale);
    // The window's picture at full size, in its own coordinates.
    void paintDashboard(QPainter &painter);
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
    ServicePublishers *servicePublishers = nullptr;   // the same
    QThread *engineThread = nullptr;
    MqttPublisher *mqttPublisher = nullptr;   // lives on mqttThread, deleted there when it ends
    QThread *mqttThread = nullptr;
    QThreadPool snapshotWriter;
    // "widget.png" of a new reading is rendered once the window has repainted,
    // so the two never hold the GUI thread back to back.
    QTimer *snapshotDue = nullptr;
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
    QAction *hideAction = nullptr;
    QAction *settingsAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *exitAction = nullptr;
    QAction *historyAction = nullptr;
    HistoryWindow *historyWindow = nullptr;
    std::shared_ptr<const HistorySource> historySource;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayIconMenu = nullptr;
    QAction *showWindowAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *showHideAction = nullptr;   // the tray's one entry: Show or Hide, as the window is
    QMenu *panelContextMenu = nullptr;
    QPointer<QDialog> aboutWindow;
    bool firstReadingShown = false;
    bool simulatedStation = false;   // the readings come from the simulated station

    // Rain figures worked out from the history source (NaN where unknown).
    QThreadPool rainWorker;
    bool rainAsking = false;
    bool rainKnown = false;          // the figures below come from the history
    qint64 rainWorkedOutMs = 0;      // the "now" they were worked out for
    qint64 rainAskedMs = 0;          // when they were last asked for
    double historyRainToday = std::numeric_limits<double>::quiet_NaN();
    double historyRainMonth = std::numeric_limits<double>::quiet_NaN();
    bool stormTold = false;   // the desktop was told of the storm under way

    // Below 1 when the screen is too small for the window: the gauges then
    // show in a scaled view.
    qreal contentScale = 1.0;
    QWidget *content = nullptr;
    QGraphicsView *fitView = nullptr;
    QGraphicsProxyWidget *fitProxy = nullptr;
    QSize fittedFrame;   // the window manager's frame when the window was last fitted
    QAction *panelMenuEnd = nullptr;   // the separator before Quit
    bool hasTray = false;

    int dragX = 0;
    int dragY = 0;

    QImage infoStrip;
    QPixmap separator;
    QPixmap background;
    QString backgroundLoadedFrom;
    std::function<void(int)> exitHandler;
};
