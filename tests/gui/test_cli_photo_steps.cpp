// borderlux-cli's document steps, run as the user runs them: exit status, message and the
// picture written.

#include "tests/util/qt_test_util.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace borderlux;
using namespace borderlux::test;

// Each test runs the borderlux-cli program as a separate process on the one shared input picture
// and checks only what shows from outside: the exit status, the standard error text and the output
// file.
class TestCliPhotoSteps : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Written once by initTestCase and only read afterwards, because every run writes to a
    // different output file.
    QString m_input;

    // A default Run (code -1, empty err) stands for a process that did not finish in time.
    struct Run {
        int code = -1;
        QString err;
    };

    Run cli(const QStringList& steps, const QString& output)
    {
        QProcess p;
        // Arguments go in the order input, steps, output, e.g. in.png --undo
        // out-undo-with-nothing-to-undo.png.
        p.start(QStringLiteral(BORDERLUX_CLI),
            QStringList { m_input } + steps + QStringList { output });
        // After 60 s the default Run is returned, so stepsThatLeaveThePhoto fails on code 0 and
        // refusedArguments fails on the message check, since every expected message is non-empty.
        if (!p.waitForFinished(60000))
            return {};
        return { p.exitCode(), QString::fromUtf8(p.readAllStandardError()) };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_input = m_dir.filePath("in.png");
        // At x = 39, y = 29 the channels are 234, 232 and 7, so no value passes 255 and every
        // pixel has its own colour.
        QVERIFY(WritePicture(
            m_input, 40, 30, [](int x, int y) { return Rgb(uint8_t(x * 6), uint8_t(y * 8), 7); }));
    }

    void stepsThatLeaveThePhoto_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("cancel after an effect") << QStringList { "--negative", "--cancel" };
        QTest::newRow("delete and merge with the photo only")
            << QStringList { "--delete-layer", "--merge" };
        QTest::newRow("undo with nothing to undo") << QStringList { "--undo" };
        QTest::newRow("background and layer 0")
            << QStringList { "--background", "102030", "--layer", "0" };
    }

    void stepsThatLeaveThePhoto()
    {
        QFETCH(QStringList, steps);
        // Each row writes its own file, e.g. the row "undo with nothing to undo" becomes
        // out-undo-with-nothing-to-undo.png.
        const QString out = m_dir.filePath(
            QStringLiteral("out-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
        const Run r = cli(steps, out);
        QCOMPARE(r.code, 0);
        QVERIFY(SamePixels(ReadPicture(out), ReadPicture(m_input)));
    }

    void refusedArguments_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("message");
        QTest::newRow("the photo layer is locked")
            << QStringList { "--move-layer", "5", "5" } << "layer 0 is locked";
        QTest::newRow("no such layer") << QStringList { "--layer", "3" } << "there is no layer 3";
        QTest::newRow("not a number")
            << QStringList { "--move-layer", "x", "1" } << "'x' is not an integer";
        QTest::newRow("empty size")
            << QStringList { "--layer-geometry", "0", "0", "0", "5" } << "at least 1 x 1";
        QTest::newRow("bad colour")
            << QStringList { "--background", "12345g" } << "is not a colour RRGGBB";
    }

    void refusedArguments()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        const QString out = m_dir.filePath("refused.png");
        // Removes the file a previous row may have left, so the final check sees only what this
        // run wrote.
        QFile::remove(out);
        const Run r = cli(steps, out);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestCliPhotoSteps)
#include "test_cli_photo_steps.moc"
