/*
 * Loads the Slovak catalogue, then opens the settings dialog under a fixed clock and checks, page
 * by page and once with the desktop font and once with a larger one, that each visible label and
 * button has the room its text needs. Labels that don't wrap are measured by their text's
 * horizontal advance, wrapping ones by heightForWidth, and each label must also lie inside its
 * page. Buttons are held to their size hints.
 */
#include "common/translation.h"
#include "settings/messagebox.h"
#include "settings/settings.h"
#include "tests/support/manualclock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTranslator>
#include <QtTest>

#include <memory>

// The settings dialog in Slovak, whose texts run longer than the English
// ones: every text fits where it is shown.
class TestSettingsLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The compiled catalogue in the build's translations/.
        qputenv("ORVANTA_DATA_DIR", ORVANTA_BUILD_DIR);
        // installTranslations gives back the path of the catalogue it loaded; the check prints
        // that path if it is not the Slovak one.
        const QString loaded = installTranslations(QCoreApplication::instance(), QLocale(QStringLiteral("sk_SK")));
        QVERIFY2(loaded.endsWith(QLatin1String("orvanta_sk.qm")), qPrintable(loaded));
        MessageBox::setAutoAnswer(QMessageBox::Close);
        // No settings file left from an earlier run stays in the working directory.
        QFile::remove(QStringLiteral("settings.txt"));
    }

    void cleanupTestCase() { QLocale::setDefault(QLocale::c()); }

    void everyTextFits_data()
    {
        QTest::addColumn<QString>("font");
        // An empty string keeps the application's font; the other row is parsed by
        // QFont::fromString as family and point size.
        QTest::newRow("desktop font") << QString();
        QTest::newRow("larger font") << "DejaVu Sans,13";
    }

    void everyTextFits()
    {
        QFETCH(QString, font);
        // Kept so the font can be put back once the dialog is gone.
        const QFont before = QApplication::font();
        if (!font.isEmpty()) {
            QFont larger;
            QVERIFY(larger.fromString(font));
            QApplication::setFont(larger);
        }
        // Summer in Bratislava, the Time Zone left at 0: the note beside it is shown.
        ManualClock clock(QDateTime(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC));
        clock.setTimeZone(QTimeZone(QByteArrayLiteral("Europe/Bratislava")));
        auto dialog = std::make_unique<settings>(nullptr, clock);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Nastavenia"));
        auto *note = dialog->findChild<QLabel *>(QStringLiteral("zoneNoteLabel"));
        // Only the start is compared, so the note may go on after it.
        QVERIFY(note->text().startsWith(QStringLiteral("Hodiny tohto počítača idú teraz podľa UTC+2 (letný čas; v zime UTC+1)")));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        QVERIFY(tabs);
        // Screenshots are saved only when this variable is set, e.g. settings-sk1-2.png for the
        // larger font's third page.
        const QByteArray shots = qgetenv("ORVANTA_SCREENSHOT_DIR");
        int measured = 0;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            // Lets the newly shown page lay out before its sizes are read.
            QApplication::processEvents();
            if (!shots.isEmpty())
                dialog->grab().save(QString::fromLocal8Bit(shots)
                                    + QStringLiteral("/settings-sk%1-%2.png").arg(font.isEmpty() ? 0 : 1).arg(page));
            const QList<QWidget *> widgets = tabs->widget(page)->findChildren<QWidget *>();
            for (QWidget *w : widgets) {
                // Widgets hidden on this page are not measured.
                if (!w->isVisibleTo(tabs->widget(page)))
                    continue;
                // What the text needs, by the font's metrics; the mnemonic's
                // '&' is not drawn.
                if (auto *label = qobject_cast<QLabel *>(w)) {
                    // Empty labels and those showing a pixmap have no text to fit.
                    if (label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull())
                        continue;
                    // For example "&Apply" is measured as "Apply".
                    const QString shown = QString(label->text()).remove(QLatin1Char('&'));
                    if (label->wordWrap()) {
                        // A text that wraps needs the height of its lines.
                        QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(shown));
                    } else {
                        const int needed = label->fontMetrics().horizontalAdvance(shown);
                        QVERIFY2(label->contentsRect().width() >= needed,
                                 qPrintable(QStringLiteral("\"%1\" is %2 wide, needs %3")
                                                .arg(shown).arg(label->contentsRect().width()).arg(needed)));
                    }
                    // The label's geometry is in its parent's coordinates, so it is shifted by the
                    // parent's offset within the page; labels nested in group boxes are checked
                    // too.
                    QVERIFY2(tabs->widget(page)->rect().contains(label->geometry().translated(
                                 label->parentWidget()->mapTo(tabs->widget(page), QPoint()))),
                             qPrintable(shown));
                    ++measured;
                } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                    // A button's own size hint is its text's width by the
                    // same metrics, with its box or frame around it.
                    QVERIFY2(button->width() >= button->sizeHint().width(),
                             qPrintable(QStringLiteral("\"%1\" is %2 wide, needs %3")
                                            .arg(button->text()).arg(button->width()).arg(button->sizeHint().width())));
                    ++measured;
                }
            }
        }
        // These three are looked up in the whole dialog, not within a page, so they are checked
        // apart from the loop.
        for (const char *name : {"pushButton", "applyButton", "pushButton_2"}) {
            auto *button = dialog->findChild<QAbstractButton *>(QLatin1String(name));
            QVERIFY(button->width() >= button->sizeHint().width());
        }
        // Keeps the test from passing with little or nothing measured.
        QVERIFY(measured > 25);
        // The dialog is destroyed before the font is restored.
        dialog.reset();
        QApplication::setFont(before);
    }
};

QTEST_MAIN(TestSettingsLanguage)
#include "tst_settingslanguage.moc"
