#include "panel/panel.h"

#include "common/feelslike.h"
#include "common/datafile.h"
#include "common/qtcompat.h"
#include "common/textrules.h"

#include "panel/gbutton.h"
#include "panel/obr.h"
#include "panel/panellog.h"
#include "panel/web.h"
#include "settings/defaults.h"
#include "settings/settingsdata.h"
#include "ui_panel.h"

#include <QContextMenuEvent>
#include <QDate>
#include "common/shownnumbers.h"

#include <QLocale>
#include <QMenu>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTime>
#include <QTimer>
#include <QUrl>

namespace {
constexpr int collapsedHeight = 320;
constexpr int expandedHeight = 520;
constexpr int panelWidth = 150;
// Below this row (the tab buttons and the lower part) a press never drags.
constexpr int lastDragRow = 304;
}

Panel::Panel(QWidget *parent, const QString &webPictureUrl, QNetworkAccessManager *manager, const Clock &clock)
    : QMainWindow(parent, Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                          | Qt::CustomizeWindowHint | Qt::WindowStaysOnBottomHint)
    , ui(new Ui::Panel)
    , clock(clock)
{
    ui->setupUi(this);
    // The name a taskbar or window list shows for it (the form's is a placeholder).
    setWindowTitle(tr("Orvanta panel"));
    // The labels only show text and pictures. A press on one would make it the
    // mouse grabber, and the moves of a drag would never reach the panel.
    const QList<QLabel *> formLabels = ui->centralwidget->findChildren<QLabel *>();
    for (QLabel *label : formLabels)
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictureUrl = webPictureUrl.isEmpty() ? QString::fromLatin1(Defaults::webPictureUrl)
                                         : webPictureUrl;

    webView = new web(nullptr, pictureUrl, manager);
    thumb1 = new Obr(this);
    thumb2 = new Obr(this);

    button1 = new GButton(this);
    button2 = new GButton(this);
    button3 = new GButton(this);
    button1->setText(QStringLiteral("1"));
    button2->setText(QStringLiteral("2"));
    button3->setText(QStringLiteral("3"));
    button1->move(15, 305);
    button2->move(55, 305);
    button3->move(95, 305);
    for (GButton *button : {button1, button2, button3})
        button->setFPB(farbaP);

    animacia();

    connect(button1, &GButton::kliknute, this, &Panel::klik1);
    connect(button2, &GButton::kliknute, this, &Panel::klik2);
    connect(button3, &GButton::kliknute, this, &Panel::klik3);
    connect(webView, &web::nacitane, this, &Panel::Web);
    connect(thumb1, &Obr::clicked, this, &Panel::zobrazWeb);
    connect(thumb2, &Obr::clicked, this, &Panel::zobrazWeb2);

    // No page is chosen yet: keep both thumbnails hidden so they cannot
    // swallow presses meant for dragging the panel.
    Web();
    Web2();
    cas();
    // Over the lower edge of the weather picture, where it can be seen but
    // leaves the readings alone; amber reads on any panel colour.
    problemLine = new QLabel(ui->centralwidget);
    problemLine->setObjectName(QStringLiteral("problemLine"));
    problemLine->setGeometry(5, 122, 140, 16);
    problemLine->setAlignment(Qt::AlignCenter);
    problemLine->setStyleSheet(QStringLiteral("QLabel { color: #1a1a1a; background: rgba(255, 190, 40, 220);"
                                              " border-radius: 4px; font-size: 7pt; }"));
    problemLine->hide();
    // Just above it, in a quieter colour: progress is news, not a problem.
    progressLine = new QLabel(ui->centralwidget);
    progressLine->setObjectName(QStringLiteral("progressLine"));
    progressLine->setGeometry(5, 104, 140, 16);
    progressLine->setAlignment(Qt::AlignCenter);
    progressLine->setStyleSheet(QStringLiteral("QLabel { color: #f0f0f0; background: rgba(40, 90, 160, 210);"
                                               " border-radius: 4px; font-size: 7pt; }"));
    progressLine->hide();

    // The clock's labels hold plain text: set as rich text, every second
    // would build a text document for a few digits.
    ui->label_14->setTextFormat(Qt::PlainText);
    ui->label_15->setTextFormat(Qt::PlainText);
    // They keep the places and sizes the form gives them; fixed, a new text
    // asks the panel for no new layout every second.
    ui->label_14->setFixedSize(ui->label_14->size());
    ui->label_15->setFixedSize(ui->label_15->size());

    // The clock shows seconds: it wakes just after each one turns, once a second.
    clockTimer = new QTimer(this);
    clockTimer->setSingleShot(true);
    clockTimer->setTimerType(Qt::PreciseTimer);
    connect(clockTimer, &QTimer::timeout, this, [this] {
        // One look at the clock a second: it sets the labels and the next wake.
        clockTimer->start(1000 - cas().time().msec() + 5);
    });
    clockTimer->start(1000 - clock.now().time().msec() + 5);

    // The window deliberately stays open to the mouse: the tabs, thumbnails
    // and dragging all need its presses.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint);
    setAttribute(Qt::WA_X11NetWmWindowTypeDock);
}

Panel::~Panel()
{
    delete webView;
    delete ui;
}

void Panel::setWebPictureUrl(const QString &address)
{
    pictureUrl = address.isEmpty() ? QString::fromLatin1(Defaults::webPictureUrl) : address;
}

QPalette Panel::textPalette() const
{
    QPalette palette{QColor(Qt::white)};
    palette.setBrush(QPalette::All, QPalette::Text, QBrush(farbaP, Qt::SolidPattern));
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(farbaP, Qt::SolidPattern));
    return palette;
}

void Panel::setSolar(bool sensorPresent, const CurrentReadings &values, RecordFields current)
{
    auto *line = findChild<QLabel *>(QStringLiteral("solarLine"));
    if (!line) {
        // Over the upper edge of the weather picture: the rows of readings
        // below have no room left, and the picture's top is mostly sky.
        line = new QLabel(ui->centralwidget);
        line->setObjectName(QStringLiteral("solarLine"));
        line->setGeometry(5, 40, 140, 16);
        line->setAlignment(Qt::AlignCenter);
    }
    // Over the picture, which a new reading may have put on top.
    line->raise();
    const QColor text = textPalette().color(QPalette::WindowText);
    line->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(0, 0, 0, 170); border-radius: 4px;"
                                       " font-size: 8pt; }")
                            .arg(text.name()));
    if (!sensorPresent) {
        line->clear();
        line->hide();
        return;
    }
    const auto shown = [current](double v, RecordField field, ShownKind kind) {
        return current.testFlag(field) ? shownValue(v, kind) : QStringLiteral("--");
    };
    line->setText(tr("Sun: %1  UV: %2")
                      .arg(shown(values.solarRadiation, RecordField::Illuminance, ShownKind::SolarRadiation),
                           shown(values.uvIndex, RecordField::UvIndex, ShownKind::UvIndex)));
    line->show();
}

QString Panel::solarText() const
{
    const auto *line = findChild<QLabel *>(QStringLiteral("solarLine"));
    return line && line->isVisible() ? line->text() : QString();
}

void Panel::setObr(const QPixmap &weatherPicture, const CurrentReadings &values, RecordFields current)
{
    QPixmap scaled(110, 100);
    scaled.fill(Qt::transparent);
    if (!weatherPicture.isNull()) {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawPixmap(QRect(0, 0, 110, 100), weatherPicture);
    }
    ui->label->setPixmap(scaled);

    const QPalette palette = textPalette();
    const QList<QLabel *> labels = ui->centralwidget->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label != ui->label && label != ui->label_14 && label != ui->label_15)
            label->setPalette(palette);
    }

    ui->label_2->setText(tr("Out T:"));
    ui->label_9->setText(tr("Out H:"));
    ui->label_6->setText(shownUnit(ShownKind::Temperature, units));
    ui->label_7->setText(shownUnit(ShownKind::Temperature, units));
    ui->label_12->setText(shownUnit(ShownKind::Humidity));
    ui->label_13->setText(shownUnit(ShownKind::Humidity));
    ui->label_4->setText(tr("In  T:"));
    ui->label_8->setText(tr("In  H:"));
    ui->label_16->setText(tr("Pressure:"));
    ui->label_17->setText(tr("Rel.:"));
    ui->label_19->setText(shownUnit(ShownKind::Pressure, units));
    ui->label_20->setText(shownUnit(ShownKind::Pressure, units));
    ui->label_24->setText(shownUnit(ShownKind::WindSpeed, units));
    ui->label_18->setText(tr("Abs.:"));
    ui->label_23->setText(tr("Wind:"));

    // Each value as it is written everywhere on the screen; its unit stands in
    // the label beside it.
    const auto shown = [this, current](double v, RecordField field, ShownKind kind) {
        return current.testFlag(field) ? shownFigure(v, kind, units) : QStringLiteral("--");
    };
    ui->label_3->setText(shown(values.outdoorTemperature, RecordField::OutdoorTemperature, ShownKind::Temperature));
    const auto measured = [current](double v, RecordField field) {
        return current.testFlag(field) ? std::optional<double>(v) : std::nullopt;
    };
    const QString derived = FeelsLike::tooltipLines(measured(values.outdoorTemperature, RecordField::OutdoorTemperature),
                                                    measured(values.outdoorHumidity, RecordField::OutdoorHumidity),
                                                    measured(values.windSpeed, RecordField::WindSpeed), units);
    for (QLabel *label : {ui->label_2, ui->label_3})
        label->setToolTip(derived);
    ui->label_5->setText(shown(values.indoorTemperature, RecordField::IndoorTemperature, ShownKind::Temperature));
    ui->label_10->setText(shown(values.outdoorHumidity, RecordField::OutdoorHumidity, ShownKind::Humidity));
    ui->label_11->setText(shown(values.indoorHumidity, RecordField::IndoorHumidity, ShownKind::Humidity));
    ui->label_21->setText(shown(values.relativePressure, RecordField::Pressure, ShownKind::Pressure));
    ui->label_22->setText(shown(values.absolutePressure, RecordField::Pressure, ShownKind::Pressure));
    ui->label_25->setText(shown(values.windSpeed, RecordField::WindSpeed, ShownKind::WindSpeed));
    // The compass point in the user's language; the files keep the English name.
    ui->label_26->setText(current.testFlag(RecordField::WindDirection) && !values.windDirectionName.isEmpty()
                              ? shownCompassPoint(values.windDirectionName)
                              : QStringLiteral("--"));
}

void Panel::setFarbaPisma(QColor colour)
{
    farbaP = colour;
    for (GButton *button : {button1, button2, button3})
        button->setFPB(farbaP);
}

void Panel::applySettings(const SettingsData &settings)
{
    setFarbaPisma(settings.textColor);
    setFarbaPanelu(settings.panelColor);
    setOpacityPanel(settings.panelOpacity);
    setWebPictureUrl(settings.webPictureUrl);
    stationName = settings.stationName;
    // The next reading is shown in them.
    units = settings.units;
    const QPalette palette = textPalette();
    const QList<QLabel *> labels = ui->centralwidget->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (label != ui->label)
            label->setPalette(palette);
    }
    update();
}

void Panel::setProblemText(const QString &line, const QString &details)
{
    problemLine->setText(line);
    problemLine->setToolTip(details);
    problemLine->setVisible(!line.isEmpty());
}

QString Panel::problemText() const
{
    return problemLine->isVisible() ? problemLine->text() : QString();
}

void Panel::setProgressText(const QString &line, const QString &details)
{
    progressLine->setText(line);
    progressLine->setToolTip(details);
    progressLine->setVisible(!line.isEmpty());
}

QString Panel::progressText() const
{
    return progressLine->isVisible() ? progressLine->text() : QString();
}

void Panel::refreshWebPicture()
{
    webView->refresh(pictureUrl, 500, 280);
}

void Panel::setStationSite(const QString &serverUrl)
{
    stationSite = serverUrl;
}

void Panel::setFarbaPanelu(QColor colour)
{
    farbaPP = colour;
}

void Panel::setOpacityPanel(int percent)
{
    opacity = float(percent) / 100.0f;
}

QString Panel::clockText(const QTime &time)
{
    // The locale's own way with seconds, without the time zone its long form
    // carries in many languages.
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return QLocale().toString(time, format.trimmed());
}

QDateTime Panel::cas()
{
    // Once a second: only what changed is set, so an idle panel repaints
    // just the seconds.
    const QColor text = farbaP;
    for (QLabel *label : {ui->label_14, ui->label_15}) {
        if (label->palette().color(QPalette::WindowText) != text)
            label->setPalette(textPalette());
    }
    const QDateTime now = clock.now();
    const QString time = clockText(now.time());
    if (ui->label_14->text() != time)
        ui->label_14->setText(time);
    const QString date = QLocale().toString(now.date(), QLocale::ShortFormat);
    if (ui->label_15->text() != date)
        ui->label_15->setText(date);
    return now;
}

void Panel::setContextMenu(QMenu *contextMenu)
{
    menu = contextMenu;
}

void Panel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!menu) {
        event->ignore();
        return;
    }
    menu->popup(event->globalPos());
    event->accept();
}

void Panel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint offset = QtCompat::globalPoint(event) - pos();
        dragX = offset.x();
        dragY = offset.y();
    }
}

void Panel::mouseMoveEvent(QMouseEvent *event)
{
    if ((event->buttons() & Qt::LeftButton) && event->pos().y() <= lastDragRow)
        move(QtCompat::globalPoint(event) - QPoint(dragX, dragY));
}

void Panel::paintEvent(QPaintEvent *event)
{
    // The clock repaints a corner every second: the rounded, translucent
    // background is drawn once into a picture and only copied from then on.
    const qreal ratio = devicePixelRatioF();
    const BackgroundKey key{size(), ratio, farbaPP, opacity, expanded};
    if (background.isNull() || !(key == backgroundKey)) {
        background = QPixmap(size() * ratio);
        background.setDevicePixelRatio(ratio);
        background.fill(Qt::transparent);
        QPainter layer(&background);
        layer.setRenderHint(QPainter::Antialiasing, true);
        layer.setOpacity(opacity);
        layer.setBrush(QBrush(farbaPP, Qt::SolidPattern));
        layer.drawRoundedRect(QRectF(0, 0, width() - 1, height()), 15, 15, Qt::AbsoluteSize);
        if (expanded == 1) {
            layer.setOpacity(0.3);
            layer.setPen(Qt::white);
            layer.setBrush(Qt::white);
            layer.drawLine(panelWidth, collapsedHeight, 0, collapsedHeight);
        }
        backgroundKey = key;
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    painter.drawPixmap(dirty, background,
                       QRectF(dirty.x() * ratio, dirty.y() * ratio, dirty.width() * ratio, dirty.height() * ratio));
    paintedPage = page;
}

void Panel::animacia()
{
    // The pair belongs to the panel; the previous pair goes when a new one is made.
    delete expandAnimation;
    delete collapseAnimation;

    const QRect now = geometry();
    expandAnimation = new QPropertyAnimation(this, "geometry", this);
    expandAnimation->setDuration(100);
    expandAnimation->setStartValue(QRect(now.x(), now.y(), panelWidth, collapsedHeight));
    expandAnimation->setEndValue(QRect(now.x(), now.y(), panelWidth, expandedHeight));

    collapseAnimation = new QPropertyAnimation(this, "geometry", this);
    collapseAnimation->setDuration(100);
    collapseAnimation->setStartValue(QRect(now.x(), now.y(), panelWidth, expandedHeight));
    collapseAnimation->setEndValue(QRect(now.x(), now.y(), panelWidth, collapsedHeight));
}

void Panel::klik1()
{
    page = 1;
    button1->setOPS(1);
    button2->setOPS(0);
    button3->setOPS(0);
    klik();
}

void Panel::klik2()
{
    page = 2;
    button1->setOPS(0);
    button2->setOPS(1);
    button3->setOPS(0);
    klik();
}

void Panel::klik3()
{
    page = 3;
    button1->setOPS(0);
    button2->setOPS(0);
    button3->setOPS(1);
    klik();
}

void Panel::klik()
{
    if (page >= 1 && page <= 3) {
        animacia();
        animuj();
    }
    Web();
    Web2();
    update();
}

void Panel::animuj()
{
    const int h = height();
    if (h <= collapsedHeight) {
        expandAnimation->start();
        expanded = 1;
    } else if (page == paintedPage) {
        collapseAnimation->start();
        expanded = 0;
        button1->setOPS(0);
        button2->setOPS(0);
        button3->setOPS(0);
    }
}

void Panel::Web()
{
    thumb1->hide();
    if (page == 3) {
        thumb1->setGeometry(5, 325, 140, 100);
        const QString failure = webView->failureText();
        if (failure.isEmpty()) {
            webView->obrazok(500, 280);
            thumb1->setPixmap(webView->picture.scaled(140, 100, Qt::IgnoreAspectRatio,
                                                      Qt::FastTransformation));
        } else {
            // Scaled down with the page, the reason could not be read: it is
            // written on the thumbnail in the panel's own text.
            thumb1->setWordWrap(true);
            thumb1->setAlignment(Qt::AlignCenter);
            thumb1->setPalette(textPalette());
            thumb1->setText(failure);
        }
        thumb1->show();
    }
}

void Panel::Web2()
{
    thumb2->hide();
    if (page == 2) {
        thumb2->setGeometry(5, 325, 140, 140);
        thumb2->setPixmap(QPixmap(dataFile(QStringLiteral("obr/meteoservermaly.png"))));
        thumb2->show();
    }
}

void Panel::zobrazWeb()
{
    if (webView->isVisible()) {
        webView->hide();
    } else {
        webView->show();
        webView->raise();
    }
}

void Panel::zobrazWeb2()
{
    // The station's own page when it has a name, else the network's.
    const QUrl url = stationPageUrl(stationSite, stationName);
    if (!url.isValid()) {
        qCDebug(lcPanel) << "station page not opened, not a web address:" << stationSite;
        return;
    }
    QDesktopServices::openUrl(url);
}
