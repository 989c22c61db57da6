#include <QtTest>
class tst_BoundedDownload : public QObject { Q_OBJECT };
QTEST_MAIN(tst_BoundedDownload)
#include "tst_boundeddownload.moc"
