/*
 * Builds the frameless, always-on-top welcome window: a banner painted at run time, six tool
 * buttons made from one table, and a "Do not show next time" check box. Five buttons open a web
 * page through the replaceable OpenWebPage hook, and the sixth closes the window. Any close writes
 * the check box's state to the option file and then reports it through OnChoiceRecorded. The
 * window has a fixed size and is centred on the primary screen.
 */
#include "app/gui/frm_navigation.h"

#include "app/core/options.h"
#include "app/core/web_links.h"
#include "app/gui/command_table.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolButton>

namespace borderlux {

namespace {

// One table row per button: caption, fixed pixel geometry, index handed to IconPath, and the page
// it opens.
struct ButtonDef {
    const char* caption;
    QRect geometry;
    int icon; ///< index of the shared icon list
    WebPage page; ///< unused by "Close"
};

// A row's index gives the object name SpeedButton1 to SpeedButton6, and index 5 must stay the
// Close row to match kCloseButton.
const std::array<ButtonDef, 6> kButtons = { {
    { "Online Flash Tour", QRect(72, 104, 145, 33), 58, WebPage::Tour },
    { "Online Samples", QRect(256, 104, 145, 33), 61, WebPage::Samples },
    { "Support Center", QRect(72, 152, 145, 33), 38, WebPage::Support },
    { "Tell A Friend", QRect(256, 152, 145, 33), 63, WebPage::TellAFriend },
    { "Home", QRect(256, 200, 145, 33), 10, WebPage::Home },
    { "Close", QRect(376, 240, 89, 33), 41, WebPage::Home },
} };

// The Close row's page is never read, because the constructor connects it to SpeedButton6Click
// instead.
constexpr int kCloseButton = 5;

} // namespace

TfrmNavigation::TfrmNavigation(
    const QString& programFolder, const QString& optionFile, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_programFolder(programFolder)
    , m_optionFile(optionFile)
{
    setObjectName(QStringLiteral("frmNavigation"));
    setWindowTitle(QStringLiteral("Welcome"));
    // With this off, closing the welcome window is not counted when Qt decides whether the last
    // window has closed and the application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(481, 288);
    // This is only the default. Each click checks for an empty hook, so clearing it makes the page
    // buttons do nothing.
    OpenWebPage = [](const QUrl& url) { borderlux::OpenWebPage(url); };

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("Image1"));
    m_banner->setGeometry(0, 0, 481, 81);
    m_banner->setPixmap(QPixmap::fromImage(DrawBanner(QSize(481, 81))));

    // The constructor keeps every button in m_buttons at its table index.
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonDef& def = kButtons[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->setText(QString::fromLatin1(def.caption));
        b->setIcon(QIcon(IconPath(def.icon)));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setGeometry(def.geometry);
        if (int(i) == kCloseButton) {
            connect(b, &QToolButton::clicked, this, &TfrmNavigation::SpeedButton6Click);
        } else {
            // The page is copied into the lambda so each button opens its own row's page.
            const WebPage page = def.page;
            connect(b, &QToolButton::clicked, this, [this, page] {
                if (OpenWebPage)
                    OpenWebPage(WebPageUrl(page, m_programFolder));
            });
        }
        m_buttons[i] = b;
    }

    m_doNotShow = new QCheckBox(QStringLiteral("Do not show next time"), this);
    m_doNotShow->setObjectName(QStringLiteral("CheckBox1"));
    m_doNotShow->setGeometry(16, 258, 225, 19);

    // Without a primary screen the window keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }
}

void TfrmNavigation::SpeedButton6Click()
{
    close();
}

void TfrmNavigation::closeEvent(QCloseEvent* event)
{
    // This runs for the Close button and for any other way of closing, so the choice is recorded
    // each time.
    const bool doNotShow = m_doNotShow->isChecked();
    // The stored value is the inverse of the box: checked writes "no", unchecked writes "yes".
    WriteOption(m_optionFile, QString::fromLatin1(kOptionSection),
        QString::fromLatin1(kShowAtStartKey),
        doNotShow ? QStringLiteral("no") : QStringLiteral("yes"));
    if (OnChoiceRecorded)
        OnChoiceRecorded(doNotShow);
    event->accept();
}

void TfrmNavigation::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(0, 92, 96));
    // Shrinking by one pixel keeps the right and bottom edges of the one-pixel outline inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QImage TfrmNavigation::DrawBanner(QSize size)
{
    // The sky gradient below fills every pixel, so nothing of the uninitialised image shows.
    QImage banner(size, QImage::Format_RGB32);
    QPainter p(&banner);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal w = size.width();
    const qreal h = size.height();

    // Sea-green sky fading to the right, the colours of the program's pages.
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0, 92, 96));
    sky.setColorAt(1, QColor(42, 161, 152));
    p.fillRect(QRectF(0, 0, w, h), sky);
    // Soft light circles in the background.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(255, 255, 255, 18 + 6 * i));
        // Example with h = 81: radius 72.9 and alpha 18 at i = 0, down to about 34 and alpha 42 at
        // i = 4. Each centre moves 55 px left and 9 px down.
        const qreal r = h * (0.9 - 0.12 * i);
        p.drawEllipse(QPointF(w - 60 - 55 * i, h * 0.2 + 9 * i), r, r);
    }

    // A small framed photo: a gilt frame with a mat and a landscape inside, tilted a little.
    p.save();
    // The frame is drawn around the origin, so it sits at x = 52, near the vertical middle, tilted
    // 6 degrees.
    p.translate(52, h / 2 + 2);
    p.rotate(-6);
    const QRectF frame(-36, -29, 72, 56);
    QLinearGradient gilt(frame.topLeft(), frame.bottomRight());
    gilt.setColorAt(0, QColor(241, 206, 120));
    gilt.setColorAt(0.5, QColor(190, 140, 58));
    gilt.setColorAt(1, QColor(246, 219, 150));
    p.setBrush(QColor(0, 0, 0, 60));
    // A translucent copy offset by 3 px is painted first and shows as a shadow under the frame.
    p.drawRoundedRect(frame.translated(3, 3), 3, 3);
    p.setBrush(gilt);
    p.drawRoundedRect(frame, 3, 3);
    const QRectF mat = frame.adjusted(6, 6, -6, -6);
    p.setBrush(QColor(250, 246, 236));
    p.drawRect(mat);
    const QRectF photo = mat.adjusted(4, 4, -4, -4);
    QLinearGradient air(photo.topLeft(), photo.bottomLeft());
    air.setColorAt(0, QColor(120, 186, 235));
    air.setColorAt(1, QColor(214, 236, 250));
    p.setBrush(air);
    p.drawRect(photo);
    // Clipping keeps the sun and the hills inside the picture area. The restore below drops both
    // the clip and the tilt before the text is drawn.
    p.setClipRect(photo);
    p.setBrush(QColor(255, 205, 70));
    p.drawEllipse(QPointF(photo.right() - 10, photo.top() + 9), 5, 5);
    QPainterPath hills;
    hills.moveTo(photo.left(), photo.bottom());
    hills.lineTo(photo.left(), photo.bottom() - 10);
    hills.quadTo(photo.left() + 18, photo.bottom() - 24, photo.left() + 34, photo.bottom() - 11);
    hills.quadTo(photo.left() + 46, photo.bottom() - 20, photo.right(), photo.bottom() - 9);
    hills.lineTo(photo.right(), photo.bottom());
    hills.closeSubpath();
    p.setBrush(QColor(58, 150, 80));
    p.drawPath(hills);
    p.restore();

    // The name and what the program does.
    QFont title(QStringLiteral("Liberation Serif"));
    title.setPixelSize(36);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 70));
    // A dark copy 2 px down and right, drawn before the white title, gives the title its shadow.
    p.drawText(QPointF(113, 45), QStringLiteral("Borderlux"));
    p.setPen(Qt::white);
    p.drawText(QPointF(111, 43), QStringLiteral("Borderlux"));
    QFont line(QStringLiteral("Liberation Sans"));
    line.setPixelSize(13);
    p.setFont(line);
    p.setPen(QColor(224, 245, 240));
    p.drawText(QPointF(113, 64), QStringLiteral("Frames, stamps and text for your photos"));

    // A thin gilt rule along the bottom edge.
    p.fillRect(QRectF(0, h - 3, w, 3), QColor(214, 170, 84));
    // The painter is ended before the image is returned, so all drawing is finished.
    p.end();
    return banner;
}

} // namespace borderlux
