/*
 * Builds the Text Style tool window, a toolbar of font, size, style, alignment and colour
 * controls. Controls2Text pushes every change, through TImgVectObjects, to the text box being
 * edited, and Text2Controls refills the controls from the format at the caret. TUpDown steps the
 * number in the size edit; the edit's textChanged then triggers the same push. TColorPanel shows
 * the colour and opens the colour dialog when clicked. Both transfers share m_busy, so signals
 * emitted while one of them sets controls are dropped by the other.
 */
#include "text/ui/ftext.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace borderlux {

namespace {

// Fixed client size of the window; setFixedSize also keeps the user from resizing it.
constexpr int kClientWidth = 501;
constexpr int kClientHeight = 38;
// Size shared by every toolbar button and by the colour panel.
constexpr QSize kButton(23, 22);

// The buttons' pictures are drawn here, so the dialog needs no image files.
QIcon letterIcon(const QString& letter, bool bold, bool italic, bool underline)
{
    // Draws the letter centred on a transparent 16 x 16 pixmap, the icon size the toolbar is given
    // in the constructor.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QFont f(QStringLiteral("Liberation Serif"));
    f.setPixelSize(14);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, letter);
    return QIcon(pm);
}

// Draws four strokes at y = 3, 6, 9 and 12, alternating long and short (justified makes all four
// 14 long). Each stroke starts at the left edge, ends at 15, or is centred. Example: a 9-pixel
// stroke centred starts at (16 - 9) / 2 = 3 and ends at 11; right-aligned it spans 6..14.
QIcon alignIcon(uint8_t alignment)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    const int widths[] = { 14, 9, 14, 9 };
    for (int i = 0; i < 4; ++i) {
        const int w = alignment == iejJustified ? 14 : widths[i];
        const int x = alignment == iejRight ? 15 - w : alignment == iejCenter ? (16 - w) / 2 : 1;
        p.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
    }
    return QIcon(pm);
}

// Converts between QColor and the packed uint32_t colour kept in the font, using RGBColor and
// RedOf/GreenOf/BlueOf; alpha is dropped.
uint32_t toBgr(const QColor& c)
{
    return RGBColor(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
}

QColor fromBgr(uint32_t c)
{
    return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

} // namespace

// --- TUpDown ----------------------------------------------------------------------------------

TUpDown::TUpDown(QLineEdit* associate, QWidget* parent)
    : QWidget(parent)
    , m_associate(associate)
{
    // Two arrows stacked in a 15 x 22 widget. Auto-repeat makes a held arrow emit clicked
    // repeatedly, and each click calls Step with +1 or -1.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (int delta : { 1, -1 }) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setFixedSize(15, 11);
        connect(arrow, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        column->addWidget(arrow);
    }
    setFixedSize(15, 22);
}

void TUpDown::SetPosition(int position)
{
    // Out-of-range positions are clamped, not rejected: 1200 becomes 1000 and -5 becomes 0.
    m_position = std::clamp(position, m_min, m_max);
}

void TUpDown::Step(int delta)
{
    bool ok = false;
    // The edit's text wins over the stored position, so stepping starts from a typed value: text
    // "12" and +1 give 13. Non-numeric text such as an empty edit falls back to m_position.
    // Writing the clamped result back fires the edit's textChanged, which is how the dialog
    // applies the new size.
    const int shown = m_associate ? m_associate->text().toInt(&ok) : 0;
    SetPosition((ok ? shown : m_position) + delta);
    if (m_associate)
        m_associate->setText(QString::number(m_position));
}

// --- TColorPanel ------------------------------------------------------------------------------

TColorPanel::TColorPanel(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(kButton);
    setCursor(Qt::PointingHandCursor);
}

void TColorPanel::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TColorPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(m_color);
    // Fills an inset rectangle with the colour and outlines it in grey.
    p.drawRect(rect().adjusted(2, 2, -3, -3));
}

void TColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    // Fires only for a left-button release still inside the panel, so dragging off the panel
    // cancels the click; an unset OnClick is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
        && OnClick)
        OnClick();
}

// --- Tftext -----------------------------------------------------------------------------------

Tftext::Tftext(TImgVectObjects& objects, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_objects(objects)
{
    setObjectName(QStringLiteral("ftext"));
    setWindowTitle(QStringLiteral("Text Style"));
    setFixedSize(kClientWidth, kClientHeight);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    layout->addWidget(bar);

    m_fontName = new QComboBox(bar);
    m_fontName->setObjectName(QStringLiteral("FontName"));
    m_fontName->setEditable(false);
    m_fontName->setMaxVisibleItems(10);
    m_fontName->setFixedWidth(160);
    m_fontName->setToolTip(QStringLiteral("Font Name"));
    m_fontName->setStatusTip(QStringLiteral("Select font name"));
    bar->addWidget(m_fontName);

    m_fontSize = new QLineEdit(QStringLiteral("0"), bar);
    m_fontSize->setObjectName(QStringLiteral("FontSize"));
    m_fontSize->setFixedWidth(36);
    m_fontSize->setToolTip(QStringLiteral("Font Size"));
    m_fontSize->setStatusTip(QStringLiteral("Select font size"));
    bar->addWidget(m_fontSize);
    m_upDown = new TUpDown(m_fontSize, bar);
    m_upDown->setObjectName(QStringLiteral("UpDown1"));
    bar->addWidget(m_upDown);
    bar->addSeparator();

    // Each button is made checkable and fixed-size by addButton and appended to the bar, so the
    // order of these calls is the left-to-right order.
    auto add = [this, bar](const QString& name, const QString& hint, const QIcon& icon) {
        QToolButton* b = addButton(name, hint, icon);
        bar->addWidget(b);
        return b;
    };
    m_bold = add(QStringLiteral("BoldButton"), QStringLiteral("Bold"),
        letterIcon(QStringLiteral("B"), true, false, false));
    m_italic = add(QStringLiteral("ItalicButton"), QStringLiteral("Italic"),
        letterIcon(QStringLiteral("I"), false, true, false));
    m_underline = add(QStringLiteral("UnderlineButton"), QStringLiteral("Underline"),
        letterIcon(QStringLiteral("U"), false, false, true));
    bar->addSeparator();
    m_left = add(QStringLiteral("LeftAlign"), QStringLiteral("Align Left"), alignIcon(iejLeft));
    m_center = add(QStringLiteral("CenterAlign"), QStringLiteral("Center"), alignIcon(iejCenter));
    m_right = add(QStringLiteral("RightAlign"), QStringLiteral("Align Right"), alignIcon(iejRight));
    m_justify
        = add(QStringLiteral("JustifyAlign"), QStringLiteral("Justified"), alignIcon(iejJustified));
    // QButtonGroup is exclusive by default, so checking one alignment button unchecks the other
    // three; Bold, Italic and Underline stay independent.
    m_alignGroup = new QButtonGroup(this);
    for (QToolButton* b : { m_left, m_center, m_right, m_justify })
        m_alignGroup->addButton(b);
    bar->addSeparator();

    m_color = new TColorPanel(bar);
    m_color->setObjectName(QStringLiteral("ColorSelect"));
    m_color->setToolTip(QStringLiteral("Select char color"));
    // The colour panel is not among the connected controls below; a colour reaches the text only
    // through ColorSelectClick.
    m_color->OnClick = [this] { ColorSelectClick(); };
    bar->addWidget(m_color);

    m_colorDialog = new QColorDialog(this);
    m_colorDialog->setObjectName(QStringLiteral("ColorDialog1"));
    m_colorDialog->setOption(QColorDialog::DontUseNativeDialog);

    // The font list is filled before the connections below exist, so adding the families and
    // resetting the index run no Controls2Text.
    FormCreate();

    // Every edit, selection or click applies the whole set of controls at once; while
    // Text2Controls is loading them, m_busy turns these calls into no-ops.
    connect(m_fontName, &QComboBox::currentIndexChanged, this, [this] { Controls2Text(); });
    connect(m_fontSize, &QLineEdit::textChanged, this, [this] { Controls2Text(); });
    for (QToolButton* b : { m_bold, m_italic, m_underline, m_left, m_center, m_right, m_justify })
        connect(b, &QToolButton::clicked, this, [this] { Controls2Text(); });
}

Tftext::~Tftext() = default;

QToolButton* Tftext::addButton(const QString& name, const QString& hint, const QIcon& icon)
{
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(icon);
    // Checkable buttons keep their own state, so Controls2Text reads isChecked rather than
    // tracking clicks.
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setFixedSize(kButton);
    return b;
}

void Tftext::FormCreate()
{
    m_busy = false;
    // Every family the font service reports, in its order, then the list sorted.
    QStringList names = QFontDatabase::families();
    // stable_sort keeps the service's order among names that compare equal when case is ignored.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    m_fontName->addItems(names);
    // No family is selected until Text2Controls finds the caret's font.
    m_fontName->setCurrentIndex(-1);
}

void Tftext::showEvent(QShowEvent* event)
{
    // Recentres on the parent's frame every time the window is shown, so a window moved by the
    // user comes back to the middle; without a parent the position is left alone.
    if (QWidget* main = parentWidget()) {
        QRect r = frameGeometry();
        r.moveCenter(main->frameGeometry().center());
        move(r.topLeft());
    }
    QWidget::showEvent(event);
}

void Tftext::Text2Controls()
{
    // Each setter below can emit a signal that runs Controls2Text, which returns at once while
    // m_busy is set, so half-loaded controls are never applied.
    if (m_busy)
        return;
    m_busy = true;
    const TIEMemoEditCharInfo info = m_objects.GetEditCharInfo();
    // Qt::MatchFixedString compares case-insensitively; a face not in the list yields -1, which
    // leaves the combo box with no selection.
    m_fontName->setCurrentIndex(
        m_fontName->findText(QString::fromStdString(info.font.name), Qt::MatchFixedString));
    const int size = info.font.Size();
    m_fontSize->setText(QString::number(size));
    // The arrows get the same value so stepping starts from it; SetPosition clamps it to 0..1000
    // while the edit shows the unclamped number.
    m_upDown->SetPosition(size);
    m_bold->setChecked(info.font.style & fsBold);
    m_italic->setChecked(info.font.style & fsItalic);
    m_underline->setChecked(info.font.style & fsUnderline);
    m_color->SetColor(fromBgr(info.font.colour));
    // Only a known code checks a button; any other value leaves the exclusive group as it was.
    switch (info.alignment) {
    case iejLeft:
        m_left->setChecked(true);
        break;
    case iejRight:
        m_right->setChecked(true);
        break;
    case iejCenter:
        m_center->setChecked(true);
        break;
    case iejJustified:
        m_justify->setChecked(true);
        break;
    default:
        break;
    }
    m_busy = false;
}

void Tftext::Controls2Text()
{
    if (m_busy)
        return;
    m_busy = true;
    // Starting from the current format keeps what the controls do not show. setBit touches only
    // three bits, so a style of bold plus strikeout with Bold unchecked keeps strikeout.
    TIEMemoEditCharInfo info = m_objects.GetEditCharInfo();
    auto setBit = [&info](uint8_t bit, bool on) {
        info.font.style = uint8_t(on ? (info.font.style | bit) : (info.font.style & ~bit));
    };
    setBit(fsBold, m_bold->isChecked());
    setBit(fsItalic, m_italic->isChecked());
    setBit(fsUnderline, m_underline->isChecked());
    info.font.name = m_fontName->currentText().toStdString();
    bool ok = false;
    const int size = m_fontSize->text().toInt(&ok);
    // A size that is not an integer, for example an empty edit, becomes 8.
    info.font.SetSize(ok ? size : 8);
    info.font.colour = toBgr(m_color->Color());
    // Examined in this order; each button down sets its code, so the last one down wins.
    const std::pair<QToolButton*, uint8_t> order[] = { { m_left, iejLeft }, { m_center, iejCenter },
        { m_right, iejRight }, { m_justify, iejJustified } };
    for (const auto& [button, code] : order)
        if (button->isChecked())
            info.alignment = code;
    // Does nothing when no box is edited; otherwise the editor gets the keyboard focus back.
    m_objects.ApplyEditCharInfo(info);
    m_busy = false;
}

void Tftext::ColorSelectClick()
{
    // exec runs the dialog modally and returns when it closes. The panel changes only on Accepted,
    // yet Controls2Text still runs in either case. FocusView then returns the keyboard to the
    // editor or the view.
    m_colorDialog->setCurrentColor(m_color->Color());
    if (m_colorDialog->exec() == QDialog::Accepted)
        m_color->SetColor(m_colorDialog->selectedColor());
    Controls2Text();
    m_objects.FocusView();
}

} // namespace borderlux
