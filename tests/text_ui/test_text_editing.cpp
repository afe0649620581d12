// Text boxes made and edited on the main view with synthesised mouse and key events: the box
// a click or a drag makes, typing, the editing keys, Escape, the end of editing, the
// notifications and the exclusion of the view's own mouse interaction. The template uses the
// test font (Liberation Mono at 16 pixels: characters 10 wide, lines 18 high).

#include "tests/util/qt_test_util.h"
#include "text/ui/img_vect_objects.h"

#include <QTest>

using namespace borderlux;

namespace {

void click(QWidget* w, QPoint at)
{
    test::Drag(w, at, at, 0);
}

void drag(QWidget* w, QPoint from, QPoint to)
{
    test::Drag(w, from, to, 1);
}

QString qtext(const std::u32string& s)
{
    return QString::fromUcs4(s.data(), qsizetype(s.size()));
}

} // namespace

class TestTextEditing : public QObject {
    Q_OBJECT

    TIELayerView* m_model = nullptr;
    TImgVect* m_view = nullptr;
    TIEVectObjects* m_objects = nullptr;
    TImgVectObjects* m_ix = nullptr;
    QStringList m_events;

    QWidget* vp() const { return m_view->viewport(); }
    QPoint client(double x, double y) const
    {
        return m_view->ImageToClient(QPointF(x, y)).toPoint();
    }
    TIETextEdit* editor() const { return m_ix->Editor(); }
    const TIEVObject& box(int i) const { return m_objects->Object(i); }

    // A new box at image (20, 10), being edited.
    void newBox()
    {
        m_ix->SetObjectInteraction(InsertTextBox);
        click(vp(), client(20, 10));
        QVERIFY(m_ix->IsEditing());
    }

private slots:
    // A 400 x 300 white photo in a 600 x 400 view at 100 %; the template in the test font,
    // per-character formats, black on clear cells.
    void init()
    {
        m_model = new TIELayerView;
        m_model->LayerAt(0).Bitmap.Allocate(400, 300, ie24RGB);
        m_model->LayerAt(0).Bitmap.Fill(0x00FFFFFF);
        m_view = new TImgVect;
        m_view->resize(600, 400);
        m_view->SetLayerView(m_model);
        m_objects = new TIEVectObjects(*m_model);
        m_ix = new TImgVectObjects(*m_view, *m_objects);
        TIEVObject& t = m_objects->Template();
        t.singleFormat = false;
        t.charBackgroundStyle = bsClear;
        t.font.faceName = "Liberation Mono";
        t.font.height = -16;
        t.fontColour = 0;
        m_events.clear();
        m_ix->OnActivateTextEdit = [this](TImgVect& v) {
            QCOMPARE(&v, m_view);
            m_events << "activate";
        };
        m_ix->OnDeactivateTextEdit = [this](TImgVect&) { m_events << "deactivate"; };
        m_ix->OnTextEditCursorMoved
            = [this](TImgVect&) { m_events << "moved:" + QString::number(editor()->Caret()); };
        m_ix->OnTextKeyDown = [this](TImgVect&, int key, Qt::KeyboardModifiers) {
            // Raised before the editor handles the key: the text does not hold it yet.
            m_events << QStringLiteral("key:%1:%2").arg(key).arg(qtext(editor()->Text()));
        };
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup()
    {
        delete m_ix;
        delete m_objects;
        delete m_view;
        delete m_model;
    }

    void clicksAndDragsMakeBoxes()
    {
        m_ix->SetObjectInteraction(InsertTextBox);
        // A click without moving: corners 63 apart from the press point.
        click(vp(), client(20, 10));
        QCOMPARE(m_objects->ObjectCount(), 1);
        QCOMPARE(std::make_tuple(box(0).x1, box(0).y1, box(0).x2, box(0).y2),
            std::make_tuple(20, 10, 83, 73));
        QVERIFY(m_ix->IsEditing());
        QCOMPARE(m_ix->EditedObject(), 0);
        QVERIFY(editor()->isVisible());
        QCOMPARE(editor()->geometry(), QRect(client(20, 10), QSize(64, 64)));
        // A drag elsewhere ends that edit and spans a box from press to release.
        drag(vp(), client(100, 100), client(250, 140));
        QCOMPARE(m_objects->ObjectCount(), 2);
        QCOMPARE(std::make_tuple(box(1).x1, box(1).y1, box(1).x2, box(1).y2),
            std::make_tuple(100, 100, 250, 140));
        QCOMPARE(m_ix->EditedObject(), 1);
        // The next click takes the last box's size.
        click(vp(), client(10, 200));
        QCOMPARE(std::make_tuple(box(2).x1, box(2).y1, box(2).x2, box(2).y2),
            std::make_tuple(10, 200, 160, 240));
        QCOMPARE(m_events,
            (QStringList { "activate", "deactivate", "activate", "deactivate", "activate" }));
    }

    void typingAndEscape()
    {
        newBox();
        m_events.clear();
        QTest::keyClicks(editor(), "A");
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), "B");
        QCOMPARE(qtext(editor()->Text()), QString("A\nB"));
        QCOMPARE(m_events,
            (QStringList { QStringLiteral("key:%1:").arg(Qt::Key_A), "moved:1",
                QStringLiteral("key:%1:A").arg(Qt::Key_Return), "moved:2",
                QStringLiteral("key:%1:A\n").arg(Qt::Key_B), "moved:3" }));
        // The box keeps nothing while it is edited.
        QVERIFY(box(0).text.empty());
        // Escape ends editing and keeps the text.
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(!m_ix->IsEditing());
        QVERIFY(!editor()->isVisible());
        QCOMPARE(m_events.last(), QString("deactivate"));
        QVERIFY(box(0).text == U"A\nB");
        QCOMPARE(box(0).formats.size(), size_t(1));
        QCOMPARE(box(0).formats[0].useCount, 3);
        QCOMPARE(box(0).formats[0].faceName, std::string("Liberation Mono"));
    }

    void editingKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("anchor");
        // Keys: L R U D H E (Home, End), ^ before a key for Ctrl, + for Shift; B Backspace,
        // X Delete, I Insert; any other character is typed.
        QTest::newRow("word left twice") << "hello world"
                                         << "^L^L"
                                         << "hello world" << 0 << 0;
        QTest::newRow("word left, right") << "hello world"
                                          << "^L^L^R"
                                          << "hello world" << 6 << 6;
        QTest::newRow("home, end") << "hello world"
                                   << "HRE"
                                   << "hello world" << 11 << 11;
        QTest::newRow("ctrl home") << "ab\ncd"
                                   << "^H"
                                   << "ab\ncd" << 0 << 0;
        QTest::newRow("shift extends") << "hello world"
                                       << "^L+E"
                                       << "hello world" << 11 << 6;
        QTest::newRow("select and delete") << "hello world"
                                           << "^L+EX"
                                           << "hello " << 6 << 6;
        QTest::newRow("backspace joins lines") << "ab\ncd"
                                               << "LLB"
                                               << "abcd" << 2 << 2;
        QTest::newRow("delete after the caret") << "abc"
                                                << "HX"
                                                << "bc" << 0 << 0;
        // Up from the end of "cd" (x 20) lands before the line break; Down comes back.
        QTest::newRow("up") << "ab\ncd"
                            << "U"
                            << "ab\ncd" << 2 << 2;
        QTest::newRow("up, down") << "ab\ncd"
                                  << "UD"
                                  << "ab\ncd" << 5 << 5;
        QTest::newRow("shift up") << "ab\ncd"
                                  << "+U"
                                  << "ab\ncd" << 2 << 5;
        QTest::newRow("insert overwrites") << "abc"
                                           << "HIXY"
                                           << "XYc" << 2 << 2;
        QTest::newRow("overwrite stops at a break") << "a\nb"
                                                    << "^HIXYZ"
                                                    << "XYZ\nb" << 3 << 3;
        QTest::newRow("typing replaces the selection") << "abc"
                                                       << "+L+LZ"
                                                       << "aZ" << 2 << 2;
    }

    void editingKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, anchor);
        newBox();
        editor()->InsertText(typed.toStdU32String());
        Qt::KeyboardModifiers mods;
        for (QChar k : keys) {
            const char c = k.toLatin1();
            if (c == '^') {
                mods |= Qt::ControlModifier;
                continue;
            }
            if (c == '+') {
                mods |= Qt::ShiftModifier;
                continue;
            }
            const int key = c == 'L'                 ? Qt::Key_Left
                : c == 'R'                           ? Qt::Key_Right
                : c == 'U'                           ? Qt::Key_Up
                : c == 'D'                           ? Qt::Key_Down
                : c == 'H'                           ? Qt::Key_Home
                : c == 'E'                           ? Qt::Key_End
                : c == 'B'                           ? Qt::Key_Backspace
                : c == 'X' && !editor()->Overwrite() ? Qt::Key_Delete
                : c == 'I'                           ? Qt::Key_Insert
                                                     : 0;
            if (key)
                QTest::keyClick(editor(), Qt::Key(key), mods);
            else
                QTest::keyClicks(editor(), QString(k), mods);
            mods = {};
        }
        QCOMPARE(qtext(editor()->Text()), text);
        QCOMPARE(editor()->Caret(), caret);
        QCOMPARE(editor()->Anchor(), anchor);
    }

    void formatsNoLongerUsedAreDropped()
    {
        newBox();
        QTest::keyClicks(editor(), "ab");
        QTest::keyClick(editor(), Qt::Key_Left, Qt::ShiftModifier);
        TIEMemoEditCharInfo info = m_ix->GetEditCharInfo();
        QCOMPARE(info.font.name, std::string("Liberation Mono"));
        info.font.style = fsBold;
        info.font.colour = RGBColor(0, 0, 255);
        m_ix->ApplyEditCharInfo(info);
        QCOMPARE(editor()->Record().formats.size(), size_t(2));
        QTest::keyClick(editor(), Qt::Key_Delete);
        QTest::keyClick(editor(), Qt::Key_Escape);
        // The bold blue record lost its only character: dropped when editing ends.
        QVERIFY(box(0).text == U"a");
        QCOMPARE(box(0).formats.size(), size_t(1));
        QCOMPARE(box(0).formats[0].style, uint8_t(0));
        QCOMPARE(box(0).formatIndex, std::vector<int32_t> { 0 });
    }

    void formatAtTheCaretAndAlignment()
    {
        newBox();
        QTest::keyClicks(editor(), "ab");
        // Without a selection the caret's format changes for the next characters only.
        TIEMemoEditCharInfo info = m_ix->GetEditCharInfo();
        info.font.style = fsItalic;
        info.alignment = iejCenter;
        m_ix->ApplyEditCharInfo(info);
        QCOMPARE(m_ix->GetEditCharInfo().font.style, uint8_t(fsItalic));
        QTest::keyClicks(editor(), "c");
        const TIEVObject& r = editor()->Record();
        QCOMPARE(r.formats[size_t(r.formatIndex[0])].style, uint8_t(0));
        QCOMPARE(r.formats[size_t(r.formatIndex[2])].style, uint8_t(fsItalic));
        // The alignment went to the whole paragraph.
        for (int k : r.formatIndex)
            QCOMPARE(r.formats[size_t(k)].alignment, uint8_t(iejCenter));
        // Box 64 wide: 62 usable, "abc" 30 wide, centred at (62 - 30) div 2 = 16.
        QCOMPARE(editor()->Layout().layout.x[0], 16);
        // Moving the caret drops the caret's own format.
        QTest::keyClick(editor(), Qt::Key_Home);
        QCOMPARE(m_ix->GetEditCharInfo().font.style, uint8_t(0));
    }

    void selectObjectsAndDoubleClick()
    {
        newBox();
        QTest::keyClicks(editor(), "x");
        m_ix->SetObjectInteraction(SelectObjects);
        QVERIFY(!m_ix->IsEditing());
        click(vp(), client(30, 20));
        QCOMPARE(m_objects->SelectedObjects(), std::vector<int> { 0 });
        click(vp(), client(300, 250));
        QVERIFY(m_objects->SelectedObjects().empty());
        QCOMPARE(m_objects->ObjectCount(), 1); // selecting makes no boxes
        test::SendMouse(
            vp(), QEvent::MouseButtonDblClick, client(30, 20), Qt::LeftButton, Qt::LeftButton);
        QVERIFY(m_ix->IsEditing());
        QVERIFY(editor()->Text() == U"x");
        // A press elsewhere on the view ends the edit.
        click(vp(), client(300, 250));
        QVERIFY(!m_ix->IsEditing());
        QVERIFY(box(0).text == U"x");
    }

    void objectAndMouseInteractionExcludeEachOther()
    {
        m_view->SetMouseInteraction(kMouseMoveResize);
        m_ix->SetObjectInteraction(InsertTextBox);
        QCOMPARE(m_view->MouseInteraction(), kMouseNone);
        click(vp(), client(20, 10));
        QVERIFY(m_ix->IsEditing());
        m_view->SetMouseInteraction(TMouseInteraction(miSelect));
        QCOMPARE(m_ix->ObjectInteraction(), kObjectsNone);
        QVERIFY(!m_ix->IsEditing());
        // Without object interaction the view's own mouse handling is back: a drag selects.
        drag(vp(), client(50, 50), client(80, 70));
        QVERIFY(m_model->HasSelection());
        QCOMPARE(m_objects->ObjectCount(), 1);
    }

    void editorFollowsTheZoom()
    {
        newBox();
        QTest::keyClicks(editor(), "AB");
        m_view->SetZoom(200);
        QCOMPARE(editor()->geometry(), QRect(client(20, 10), QSize(128, 128)));
        // At 200 % the test font is 32 pixels: characters 19 or 20 wide, still two on a line.
        QCOMPARE(editor()->Layout().layout.lines.size(), size_t(1));
        QVERIFY(editor()->Layout().chars[0].width >= 19);
    }
};

QTEST_MAIN(TestTextEditing)
#include "test_text_editing.moc"
