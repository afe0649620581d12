// The main image view driven by synthesised mouse events: selecting, moving and resizing
// layers at 100 % and 50 %, the grips, the hints, the rectangle selection, and what a paint
// leaves in ScreenRect. Drags move in two steps, the first stopping halfway.

#include "platform/ui/img_vect.h"
#include "tests/util/qt_test_util.h"

#include <QTest>

using namespace borderlux;
using namespace borderlux::test;

namespace {

// Allocates a 24-bit raster of w x h and fills it with one colour; the layer's offsets are left as
// they are.
void fillLayer(TIELayer& layer, int w, int h, uint32_t colour)
{
    layer.Bitmap.Allocate(w, h, ie24RGB);
    layer.Bitmap.Fill(colour);
}

} // namespace

class TestImgVect : public QObject {
    Q_OBJECT

    TIELayerView* m_model = nullptr;
    // Both are built fresh in init and deleted in cleanup, the view first, while the model it was
    // given still exists.
    TImgVect* m_view = nullptr;

    QWidget* vp() const { return m_view->viewport(); }
    // Converts image pixels to viewport client pixels with the view's current zoom and position;
    // toPoint rounds to whole pixels.
    QPoint client(double x, double y) const
    {
        return m_view->ImageToClient(QPointF(x, y)).toPoint();
    }
    // Layer 1, which init adds. Tests that delete layer 1 must not use this afterwards.
    TIELayer& stamp() const { return m_model->LayerAt(1); }

private slots:
    // A 400 x 300 photo (not selectable, locked) with an 80 x 40 stamp at (100, 50), moving and
    // resizing on; a 600 x 400 view.
    void init()
    {
        // A new TIELayerView already has layer 0, which becomes the photo here.
        m_model = new TIELayerView;
        fillLayer(m_model->LayerAt(0), 400, 300, RGBColor(200, 200, 200));
        m_model->LayerAt(0).Selectable = false;
        m_model->LayerAt(0).Locked = true;
        m_model->AddLayer();
        fillLayer(stamp(), 80, 40, RGBColor(255, 0, 0));
        stamp().OffsetX = 100;
        stamp().OffsetY = 50;
        m_view = new TImgVect;
        m_view->resize(600, 400);
        m_view->SetLayerView(m_model);
        m_view->SetMouseInteraction(kMouseMoveResize);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }

    void cleanup()
    {
        delete m_view;
        delete m_model;
    }

    void moveAndResize_data()
    {
        QTest::addColumn<double>("zoom");
        // Grips: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, 4 left, 5 right, 6 top, 7
        // bottom, 8 centre, as the rows below bear out.
        QTest::addColumn<int>("grip"); // -1: drag the layer's inside
        QTest::addColumn<QPoint>("by"); // client pixels
        QTest::addColumn<bool>("alt");
        QTest::addColumn<QRect>("expected"); // offset and display size in image pixels
        QTest::addColumn<QString>("hint");

        QTest::newRow("move 100%")
            << 100.0 << -1 << QPoint(30, -20) << false << QRect(130, 30, 80, 40) << "X=130 Y=30";
        // At 50 % each client pixel is two image pixels: (30, -20) becomes (60, -40), so the stamp
        // at (100, 50) moves to (160, 10).
        QTest::newRow("move 50%") << 50.0 << -1 << QPoint(30, -20) << false
                                  << QRect(160, 10, 80, 40) << "X=160 Y=10";
        QTest::newRow("bottom-right 100%")
            << 100.0 << 2 << QPoint(20, 10) << false << QRect(100, 50, 100, 50) << "100 x 50";
        // (20, 10) client pixels at 50 % is (40, 20) image pixels, so 80 x 40 grows to 120 x 60.
        QTest::newRow("bottom-right 50%")
            << 50.0 << 2 << QPoint(20, 10) << false << QRect(100, 50, 120, 60) << "120 x 60";
        // Moving the top-left corner by (10, 5) moves the offset to (110, 55) and shrinks the size
        // to 70 x 35, leaving the bottom-right at (180, 90).
        QTest::newRow("top-left keeps the far corner")
            << 100.0 << 0 << QPoint(10, 5) << false << QRect(110, 55, 70, 35) << "70 x 35";
        // A side grip uses only its own axis: the 40 vertical pixels are ignored, and the left
        // edge moves from 100 to 90.
        QTest::newRow("left side only")
            << 100.0 << 4 << QPoint(-10, 40) << false << QRect(90, 50, 90, 40) << "90 x 40";
        QTest::newRow("bottom side only")
            << 50.0 << 7 << QPoint(25, 10) << false << QRect(100, 50, 80, 60) << "80 x 60";
        QTest::newRow("never below one pixel")
            << 100.0 << 5 << QPoint(-300, 0) << false << QRect(100, 50, 1, 40) << "1 x 40";
        // When the top edge is clamped, it stops one pixel above the fixed bottom: 50 + 40 - 1 =
        // 89.
        QTest::newRow("top never below one pixel")
            << 100.0 << 6 << QPoint(0, 300) << false << QRect(100, 89, 80, 1) << "80 x 1";
        // Alt: height = Trunc(40 / 80 x width), whatever the pointer's vertical movement.
        QTest::newRow("alt keeps proportion")
            << 100.0 << 2 << QPoint(30, -15) << true << QRect(100, 50, 110, 55) << "110 x 55";
        // Grip 1 moved left by 11 gives a width of 69, and a height of Trunc(40 / 80 x 69) =
        // Trunc(34.5) = 34. The bottom stays at 90, so the top becomes 56.
        QTest::newRow("alt on a top corner moves the top")
            << 100.0 << 1 << QPoint(-11, 0) << true << QRect(100, 56, 69, 34) << "69 x 34";
        // Alt ties the height to the width on the side grips too: the width is unchanged, so
        // the height returns to Trunc(40 / 80 x 80) = 40, the edge opposite the grip staying.
        QTest::newRow("alt on the bottom side")
            << 100.0 << 7 << QPoint(0, 25) << true << QRect(100, 50, 80, 40) << "80 x 40";
        QTest::newRow("alt on the top side")
            << 100.0 << 6 << QPoint(0, -20) << true << QRect(100, 50, 80, 40) << "80 x 40";
        // The centre grip neither moves nor resizes, and shows no hint.
        QTest::newRow("centre grip does nothing")
            << 100.0 << 8 << QPoint(40, 40) << false << QRect(100, 50, 80, 40) << "";
    }

    // Unlike Drag, this sends a single move, so the hint is checked while the button is still
    // down, and again after the release clears it.
    void moveAndResize()
    {
        QFETCH(double, zoom);
        QFETCH(int, grip);
        QFETCH(QPoint, by);
        QFETCH(bool, alt);
        QFETCH(QRect, expected);
        QFETCH(QString, hint);

        m_view->SetZoom(zoom);
        QCOMPARE(m_view->Zoom(), zoom);
        // The screen rectangles are recomputed for the new zoom before GripRect reads the stamp's
        // ScreenRect.
        m_model->UpdateScreenRects();
        // (120, 58) lies inside the stamp, which covers 100 to 179 by 50 to 89.
        const QPoint from
            = grip < 0 ? client(120, 58) : TImgVect::GripRect(stamp().ScreenRect, grip).center();
        // Checks that the press really lands on the intended grip, so a misplaced point fails here
        // rather than as a wrong size.
        QCOMPARE(m_view->GripAt(from), grip < 0 ? -1 : grip);
        const Qt::KeyboardModifiers mods = alt ? Qt::AltModifier : Qt::NoModifier;

        SendMouse(vp(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(vp(), QEvent::MouseMove, from + by, Qt::NoButton, Qt::LeftButton, mods);
        QCOMPARE(m_view->Hint(), hint);
        SendMouse(vp(), QEvent::MouseButtonRelease, from + by, Qt::LeftButton, Qt::NoButton, mods);
        QCOMPARE(m_view->Hint(), QString());

        // EffectiveWidth and EffectiveHeight give the display size, which resizing changes while
        // the bitmap keeps its 80 x 40.
        QCOMPARE(QRect(stamp().OffsetX, stamp().OffsetY, stamp().EffectiveWidth(),
                     stamp().EffectiveHeight()),
            expected);
        // The raster itself is never resampled by the mouse.
        QCOMPARE(stamp().Bitmap.Width(), 80);
        QCOMPARE(stamp().Bitmap.Height(), 40);
    }

    void pointerShapes()
    {
        m_model->UpdateScreenRects();
        const IERect r = stamp().ScreenRect;
        const QList<QPair<QPoint, Qt::CursorShape>> cases {
            { TImgVect::GripRect(r, 0).center(), Qt::SizeFDiagCursor },
            { TImgVect::GripRect(r, 2).center(), Qt::SizeFDiagCursor },
            { TImgVect::GripRect(r, 1).center(), Qt::SizeBDiagCursor },
            { TImgVect::GripRect(r, 3).center(), Qt::SizeBDiagCursor },
            { TImgVect::GripRect(r, 4).center(), Qt::SizeHorCursor },
            { TImgVect::GripRect(r, 7).center(), Qt::SizeVerCursor },
            { client(120, 58), Qt::SizeAllCursor },
            { client(300, 200), Qt::ArrowCursor }, // the photo cannot be moved
        };
        for (const auto& [pos, shape] : cases) {
            SendMouse(vp(), QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
            QCOMPARE(vp()->cursor().shape(), shape);
        }
    }

    void lockedLayerNeitherMovesNorShowsGrips()
    {
        stamp().Locked = true;
        m_model->UpdateScreenRects();
        // A locked layer has no grips to hit, even at the place where grip 2 would be.
        QCOMPARE(m_view->GripAt(TImgVect::GripRect(stamp().ScreenRect, 2).center()), -1);
        Drag(vp(), client(120, 58), client(150, 90), 2);
        QCOMPARE(stamp().OffsetX, 100);
        QCOMPARE(stamp().OffsetY, 50);
    }

    void noInteractionLeavesLayersAlone()
    {
        m_view->SetMouseInteraction(kMouseNone);
        Drag(vp(), client(120, 58), client(150, 90), 2);
        QCOMPARE(stamp().OffsetX, 100);
        // Resizing only: the grips work, dragging the inside does not move.
        m_view->SetMouseInteraction(miResizeLayers);
        Drag(vp(), client(120, 58), client(150, 90), 2);
        QCOMPARE(stamp().OffsetX, 100);
        m_model->UpdateScreenRects();
        // Grip 5, the right side, dragged 10 pixels right, widens the stamp from 80 to 90.
        Drag(vp(), TImgVect::GripRect(stamp().ScreenRect, 5).center(),
            TImgVect::GripRect(stamp().ScreenRect, 5).center() + QPoint(10, 0), 2);
        QCOMPARE(stamp().EffectiveWidth(), 90);
    }

    void clickSelectsTopmostSelectableOpaqueLayer()
    {
        // A second stamp over the first one's right part, its ten left columns transparent.
        const int top = m_model->AddLayer();
        TIELayer& over = m_model->LayerAt(top);
        fillLayer(over, 40, 20, RGBColor(0, 0, 255));
        // The new layer covers x 160 to 199, overlapping the stamp's columns 160 to 179; its
        // columns 160 to 169 are made transparent.
        over.OffsetX = 160;
        over.OffsetY = 50;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
                over.Bitmap.WriteAlpha(x, y, 0);
        // AddLayer makes the new layer current.
        QCOMPARE(m_model->CurrentLayer(), 2);

        // Through the transparent part of layer 2 onto layer 1.
        Drag(vp(), client(167, 62), client(167, 62), 2);
        QCOMPARE(m_model->CurrentLayer(), 1);
        // On the opaque part of layer 2.
        Drag(vp(), client(190, 60), client(190, 60), 2);
        QCOMPARE(m_model->CurrentLayer(), 2);
        // On the photo outside both: the photo is not selectable, layer 2 stays current.
        Drag(vp(), client(300, 200), client(320, 220), 2);
        QCOMPARE(m_model->CurrentLayer(), 2);
        // Nor did the drag over the photo move the current layer.
        QCOMPARE(m_model->LayerAt(2).OffsetX, 160);
    }

    void paintSetsScreenRectsAndDrawsLayers()
    {
        m_view->SetZoom(50);
        // ScreenRect is cleared so the check below proves the paint itself set it again.
        stamp().ScreenRect = {};
        const QImage shot = vp()->grab().toImage();
        const IERect r = stamp().ScreenRect;
        const QPoint tl = client(100, 50);
        // At 50 % the 80 x 40 stamp covers 40 x 20 client pixels, starting where image pixel (100,
        // 50) lands.
        QCOMPARE(r, (IERect { tl.x(), tl.y(), tl.x() + 40, tl.y() + 20 }));
        QCOMPARE(QColor(shot.pixel(r.left + 10, r.top + 5)), QColor(255, 0, 0));
        QCOMPARE(QColor(shot.pixel(client(300, 200))), QColor(200, 200, 200));
        // Around the centred picture: the background.
        QCOMPARE(QColor(shot.pixel(2, 2)), QColor(255, 255, 255));
    }

    void decorationHooksFollowInteractionAndLock()
    {
        int boxes = 0;
        QList<int> grips;
        m_view->OnDrawLayerBox = [&](TImgVect&, QPainter&, int layer) {
            // The photo, being locked and not selectable, never gets a box.
            QCOMPARE(layer, 1);
            ++boxes;
        };
        m_view->OnDrawLayerGrip = [&](TImgVect&, QPainter&, int, int grip, const QRect& rect) {
            QCOMPARE(rect.size(), QSize(11, 11));
            grips << grip;
        };
        vp()->grab();
        QCOMPARE(boxes, 1);
        // An unlocked layer with moving and resizing on gets all nine grips, each 11 x 11.
        QCOMPARE(grips, (QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8 }));
        boxes = 0;
        grips.clear();
        // boxes is not reset after this point: each later count of 1 means that grab drew no box.
        // Locking keeps the box but drops the grips; ShowBox off drops the box; kMouseNone drops
        // it even with ShowBox on.
        stamp().Locked = true;
        vp()->grab();
        QCOMPARE(boxes, 1);
        QVERIFY(grips.isEmpty());
        stamp().ShowBox = false;
        vp()->grab();
        QCOMPARE(boxes, 1);
        m_view->SetMouseInteraction(kMouseNone);
        stamp().ShowBox = true;
        vp()->grab();
        QCOMPARE(boxes, 1);
    }

    void selectionDrawnWithTheMouse_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100%") << 100.0;
        QTest::newRow("50%") << 50.0;
    }

    void selectionDrawnWithTheMouse()
    {
        QFETCH(double, zoom);
        // Selections are made on the photo (layer 0 current after the prepare step).
        m_model->DeleteLayer(1);
        m_view->SetZoom(zoom);
        m_view->SetMouseInteraction(miSelect);
        m_view->SetSelectionOptions(iesoAnimated | iesoSizeable | iesoMoveable | iesoMarkOuter);

        Drag(vp(), client(10, 20), client(110, 70), 2);
        QVERIFY(m_model->HasSelection());
        // The right and bottom edges are inclusive: a drag from (10, 20) to (110, 70) selects up
        // to 109 and 69.
        QCOMPARE(m_model->SelectionRect(), (IERect { 10, 20, 109, 69 }));

        // Dragging inside moves it.
        Drag(vp(), client(50, 40), client(60, 46), 2);
        // Dragging inside by (10, 6) shifts the whole rectangle by the same amount.
        QCOMPARE(m_model->SelectionRect(), (IERect { 20, 26, 119, 75 }));

        // Its bottom-right grip sizes it.
        const QRect sel = m_view->BitmapRectToClient(QRect(20, 26, 100, 50)).toAlignedRect();
        const QPoint grip
            = TImgVect::GripRect({ sel.left(), sel.top(), sel.right() + 1, sel.bottom() + 1 }, 2)
                  .center();
        // The movement is (30, 10) image pixels converted to client pixels, so at either zoom the
        // corner moves to (149, 85).
        Drag(vp(), grip,
            grip + m_view->ImageToClient(QPointF(30, 10)).toPoint()
                - m_view->ImageToClient(QPointF(0, 0)).toPoint(),
            2);
        QCOMPARE(m_model->SelectionRect(), (IERect { 20, 26, 149, 85 }));

        // A click without dragging outside it removes the selection.
        Drag(vp(), client(300, 250), client(300, 250), 2);
        QVERIFY(!m_model->HasSelection());

        // The outside is darkened while a selection exists.
        Drag(vp(), client(100, 100), client(200, 200), 2);
        const QImage shot = vp()->grab().toImage();
        // Inside the selection the photo keeps its grey of 200; outside it, red falls below 150.
        QCOMPARE(QColor(shot.pixel(client(150, 150))), QColor(200, 200, 200));
        QVERIFY(QColor(shot.pixel(client(300, 250))).red() < 150);
    }

    void selectClientRectConvertsToPhotoPixels()
    {
        m_model->DeleteLayer(1);
        m_view->SetZoom(50);
        const QPoint a = client(40, 60);
        m_view->SelectClientRect(QRect(a, QSize(50, 25)));
        // At 50 %, 50 x 25 client pixels are 100 x 50 image pixels: 40 + 100 - 1 = 139 and 60 + 50
        // - 1 = 109.
        QCOMPARE(m_model->SelectionRect(), (IERect { 40, 60, 139, 109 }));
    }

    void zoomRefusesZeroAndConvertsBothWays()
    {
        // Neither zero nor a negative zoom changes the zoom from 100.
        m_view->SetZoom(0);
        QCOMPARE(m_view->Zoom(), 100.0);
        m_view->SetZoom(-5);
        QCOMPARE(m_view->Zoom(), 100.0);
        m_view->SetZoom(200);
        const QPointF p(123, 77);
        QCOMPARE(m_view->ClientToImage(m_view->ImageToClient(p)), p);
    }

    void fitShowsTheWholeImage()
    {
        m_view->resize(300, 300);
        // 300 / 400 = 75 % across and 300 / 300 = 100 % down; the smaller one wins, so the whole
        // image fits.
        m_view->Fit();
        // 400 x 300 in 300 x 300: limited by the width.
        QCOMPARE(m_view->Zoom(), 75.0);
        m_view->SetAutoFit(true);
        m_view->resize(800, 300);
        // 800 / 400 = 200 % and 300 / 300 = 100 %, so the autofit gives 100. QTRY_COMPARE keeps
        // processing events until it does, since the refit after a resize need not be immediate.
        QTRY_COMPARE(m_view->Zoom(), 100.0);
    }
};

QTEST_MAIN(TestImgVect)
#include "test_img_vect.moc"
