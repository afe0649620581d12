// The manual and the shipped web pages in the program folder: every picture and every local
// link they name exists, and the manual has a word on every command of the Edit and Effect
// menus, under the caption the user sees.

#include "app/gui/command_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

using namespace borderlux;

class TestHelpPages : public QObject {
    Q_OBJECT

    QString m_program;

    QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        m_program = qEnvironmentVariable("BORDERLUX_PROGRAM_DIR");
        QVERIFY2(!m_program.isEmpty(), "BORDERLUX_PROGRAM_DIR is not set");
    }

    void everyPictureAndLocalLinkExists()
    {
        QStringList pages { m_program + "/help.html" };
        for (const QString& name : QDir(m_program + "/web").entryList({ "*.html" }, QDir::Files))
            pages << m_program + "/web/" + name;
        QVERIFY(pages.size() >= 6);
        const QRegularExpression reference(QStringLiteral("(?:src|href)=\"([^\"]+)\""));
        int checked = 0;
        for (const QString& page : pages) {
            const QString html = read(page);
            QVERIFY2(!html.isEmpty(), qPrintable(page));
            for (const QRegularExpressionMatch& m : reference.globalMatch(html)) {
                const QUrl url(m.captured(1));
                if (!url.scheme().isEmpty() || url.path().isEmpty())
                    continue; // a web address or an anchor of the same page
                const QString target = QFileInfo(page).dir().filePath(url.path());
                QVERIFY2(QFile::exists(target), qPrintable(page + " names " + url.path()));
                ++checked;
            }
        }
        QVERIFY(checked > 20);
    }

    void theManualDescribesEveryEditAndEffectCommand()
    {
        const QString manual = read(m_program + "/help.html");
        int commands = 0;
        for (const MenuDef& menu : MainMenu()) {
            if (menu.objectName != "Edit1" && menu.objectName != "Effect1")
                continue;
            for (std::string_view entry : menu.entries) {
                const CommandDef* def = FindCommand(entry);
                if (!def)
                    continue;
                const QString caption
                    = QString::fromUtf8(def->caption.data(), qsizetype(def->caption.size()));
                // In bold in the text, or in a section heading of its own.
                const QRegularExpression heading(
                    "<h3>[^<]*\\b" + QRegularExpression::escape(caption) + "\\b");
                QVERIFY2(
                    manual.contains("<b>" + caption + "</b>") || heading.match(manual).hasMatch(),
                    qPrintable(caption));
                ++commands;
            }
        }
        QCOMPARE(commands, 19); // 9 of the Edit menu, 10 of the Effect menu
    }
};

QTEST_MAIN(TestHelpPages)
#include "test_help_pages.moc"
