#pragma once

// Helpers shared by the tests that use Qt (the Qt Test programs and the GoogleTest programs of
// Qt-based folders): file bytes by QString path, pictures written and read through the
// program's own reader and writer or through Qt, and mouse events sent to a widget as the user
// makes them. The helpers report what happened instead of asserting, so that each framework's
// caller checks the result its own way (QVERIFY, ASSERT_TRUE). Qt Core and Qt Gui only.

#include "platform/image_io/image_io.h"
#include "tests/util/test_util.h"

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QSize>
#include <QString>

namespace borderlux::test {

/// The whole file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Replaces the file's contents with bytes (creating it); false when it cannot be written.
inline bool WriteFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// A picture of size in one colour, written by Qt in format ("PNG", "JPEG").
inline bool WriteFilledPicture(const QString& path, QSize size, QColor colour, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

/// Writes MakeRaster(w, h, pixel) with the program's writer (the type follows the extension).
template <typename PixelFn>
bool WritePicture(const QString& path, int w, int h, const PixelFn& pixel)
{
    return bool(WriteImage(path.toStdString(), MakeRaster(w, h, pixel)));
}

/// The picture as the program reads it; empty when it cannot be read.
inline TIEBitmap ReadPicture(const QString& path)
{
    TIEBitmap bmp;
    ReadImage(path.toStdString(), bmp);
    return bmp;
}

/// Every pixel (x, y) of image has the colour of raster pixel (x + dx, y + dy); the raster must
/// cover that much. On a difference, where (when given) gets its place in the image.
inline bool ImageMatchesRaster(
    const QImage& image, const TIEBitmap& bmp, int dx = 0, int dy = 0, QPoint* where = nullptr)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const TRGB q = bmp.ReadRGB(x + dx, y + dy);
            if (qRed(p) != q.r || qGreen(p) != q.g || qBlue(p) != q.b) {
                if (where)
                    *where = QPoint(x, y);
                return false;
            }
        }
    return true;
}

/// Sends a mouse event at pos (the receiver's coordinates) to a QWidget or a QWindow, as the
/// window system delivers it.
template <typename Receiver>
void SendMouse(Receiver* receiver, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
    Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(
        type, QPointF(pos), receiver->mapToGlobal(QPointF(pos)), button, buttons, modifiers);
    QCoreApplication::sendEvent(receiver, &e);
}

/// A left-button drag: press at from, `moves` evenly spaced moves of which the last ends at
/// to (with 2, the first stops halfway), release at to.
template <typename Receiver>
void Drag(Receiver* receiver, QPoint from, QPoint to, int moves,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(receiver, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (int i = 1; i <= moves; ++i)
        SendMouse(receiver, QEvent::MouseMove, (from * (moves - i) + to * i) / moves, Qt::NoButton,
            Qt::LeftButton, modifiers);
    SendMouse(receiver, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

} // namespace borderlux::test
