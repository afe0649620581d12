#include "adjust/ui/parameter_form.h"

#include "platform/ui/busy_cursor.h"
#include "platform/ui/img_vect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <new>

namespace borderlux {

namespace {

QString qstr(const std::string& s)
{
    return QString::fromStdString(s);
}

// The preview view's grey background.
constexpr uint32_t kPreviewBackground = RGBColor(128, 128, 128);

// Margins and spacing of the controls, in pixels.
constexpr int kMargin = 7;
constexpr int kSpacing = 4;

QString initialText(const OperationParam& p, const ParamValues::Value& v)
{
    if (p.kind == ParamKind::Text || p.kind == ParamKind::File)
        return qstr(v.text);
    return p.decimals > 0 ? QString::number(v.number, 'f', p.decimals)
                          : QString::number(int64_t(v.number));
}

} // namespace

ParameterDialog::ParameterDialog(const OperationHost& host, const OperationDef& def)
    : QDialog(host.parent)
    , m_host(host)
    , m_def(def)
{
    const DialogLayout& layout = def.dialog;
    setObjectName(qstr(layout.className));
    setWindowTitle(qstr(layout.caption));
    QFont font(qstr(layout.fontFamily));
    font.setPixelSize(layout.fontPixelHeight);
    setFont(font);

    // Compact spacing: the windows are small and the preview view takes most of them.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin / 2, kMargin, kMargin);
    column->setSpacing(kSpacing);
    m_column = column;
    const bool hasPreview = !layout.previewCaption.empty();
    if (hasPreview) {
        auto* caption = new QLabel(qstr(layout.previewCaption), this);
        caption->setObjectName(QStringLiteral("Label1"));
        column->addWidget(caption);
        m_preview.SetBackground(kPreviewBackground);
        m_previewWidget = new TImgVect(this);
        m_previewWidget->setObjectName(QStringLiteral("ImgView1"));
        m_previewWidget->setFixedSize(layout.previewWidth, layout.previewHeight);
        // A shrinking view always shows the whole picture: it never scrolls. One that shows
        // the picture at full size scrolls over it.
        if (layout.previewShrink) {
            m_previewWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_previewWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        m_previewWidget->SetLayerView(&m_preview);
        m_previewWidget->SetAutoShrink(layout.previewShrink);
        column->addWidget(m_previewWidget, 0, Qt::AlignHCenter);
        column->addSpacing(kSpacing);
    }

    // One row per parameter: its caption, then its control.
    int labels = hasPreview ? 1 : 0;
    int sliders = 0;
    int edits = 0;
    QAbstractSlider* liveSlider = nullptr;
    for (size_t i = 0; i < def.params.size(); ++i) {
        const OperationParam& p = def.params[i];
        if (p.widget == ParamWidget::None)
            continue;
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(qstr(p.label), this);
        label->setObjectName(QStringLiteral("Label%1").arg(++labels));
        row->addWidget(label);
        Control c { i };
        if (p.widget == ParamWidget::Slider) {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setObjectName(QStringLiteral("TrackBar%1").arg(++sliders));
            slider->setRange(int(p.min), int(p.max));
            slider->setTickPosition(QSlider::TicksBelow);
            // About twenty ticks whatever the range: one per position on short ones.
            slider->setTickInterval(std::max(1, int(std::ceil((p.max - p.min) / 20.0))));
            row->addWidget(slider, 1);
            c.slider = slider;
            if (!liveSlider)
                liveSlider = slider;
        } else {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("Edit%1").arg(++edits));
            row->addWidget(edit, 1);
            c.edit = edit;
        }
        column->addLayout(row);
        m_controls.push_back(c);
    }
    m_controlsEnd = column->count();
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    if (hasPreview && !layout.previewOnChange) {
        auto* preview = new QPushButton(QStringLiteral("Preview"), this);
        preview->setObjectName(qstr(layout.previewButton));
        preview->setAutoDefault(false);
        connect(preview, &QPushButton::clicked, this, &ParameterDialog::ShowPreview);
        buttons->addWidget(preview);
    }
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(qstr(layout.okButton));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(qstr(layout.cancelButton));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // A fixed border has the client size; a sizeable window gets its outer size when it is
    // first shown, once its frame is known (setVisible).
    if (layout.width > 0 && layout.height > 0) {
        if (layout.sizeable)
            resize(layout.width, layout.height);
        else
            setFixedSize(layout.width, layout.height);
    }

    // The controls take the command's values; a slider with a live preview computes it once
    // here, as its change handler runs when the position is set by code.
    if (hasPreview && layout.previewOnChange && liveSlider)
        connect(liveSlider, &QAbstractSlider::valueChanged, this, [this] {
            if (m_built)
                ShowPreview();
        });
    m_built = true;
    ParamValues initial = DefaultValues(def);
    if (layout.initialValues && host.document)
        layout.initialValues(host.document->View().Bitmap(), initial);
    // Edit boxes first, so a live preview run by a slider reads complete controls.
    for (const Control& c : m_controls)
        if (c.edit)
            c.edit->setText(initialText(def.params[c.param], initial[c.param]));
    for (const Control& c : m_controls)
        if (c.slider)
            c.slider->setValue(int(initial[c.param].number));
    // Whatever that drew, the dialog opens on the unchanged photo.
    if (hasPreview)
        ResetPreview();
}

ParameterDialog::~ParameterDialog()
{
    if (m_previewWidget)
        m_previewWidget->SetLayerView(nullptr);
}

void ParameterDialog::setVisible(bool visible)
{
    const DialogLayout& layout = m_def.dialog;
    if (visible && !m_outerSized && layout.sizeable && layout.width > 0 && layout.height > 0) {
        m_outerSized = true;
        // The frame of this window, known once it exists on most platforms; where the window
        // manager tells it only after mapping, the frame of the window it opens over is the
        // best guess. Set before showing, so the dialog is centred at its final size.
        create();
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull() && parentWidget() && parentWidget()->window()->windowHandle())
            frame = parentWidget()->window()->windowHandle()->frameMargins();
        resize(layout.width - frame.left() - frame.right(),
            layout.height - frame.top() - frame.bottom());
    }
    QDialog::setVisible(visible);
}

void ParameterDialog::AddControlRow(QWidget* widget)
{
    m_column->insertWidget(m_controlsEnd++, widget);
}

void ParameterDialog::ResetPreview()
{
    if (!m_host.document)
        return;
    m_preview.LayerAt(0).Bitmap.Assign(m_host.document->View().Bitmap());
    m_preview.Changed();
}

bool ParameterDialog::ReadControls(ParamValues& values)
{
    ParamValues read = values;
    for (const Control& c : m_controls) {
        const OperationParam& p = m_def.params[c.param];
        ParamValues::Value& v = read[c.param];
        if (c.slider) {
            v.number = c.slider->value();
            v.given = true;
            continue;
        }
        const QString text = c.edit->text();
        std::string error;
        if (p.kind == ParamKind::Integer) {
            // The toolkit's conversion of an edit box: any whole number is taken as it is.
            bool ok = false;
            const int n = text.trimmed().toInt(&ok);
            if (!ok) {
                if (m_host.showMessage)
                    m_host.showMessage(NotAnIntegerMessage(text), QStringLiteral("Borderlux"));
                return false;
            }
            v.number = n;
            v.given = true;
        } else if (!ParseParamValue(p, text.trimmed().toStdString(), v, error)) {
            if (m_host.showMessage)
                m_host.showMessage(qstr(error), QStringLiteral("Borderlux"));
            return false;
        }
    }
    values = std::move(read);
    return true;
}

void ParameterDialog::ShowPreview()
{
    std::unique_ptr<BusyCursor> busy;
    if (m_def.dialog.busyPreview)
        busy = std::make_unique<BusyCursor>();
    ParamValues values = DefaultValues(m_def);
    // Every preview starts from the unchanged photo, so previews never accumulate.
    ResetPreview();
    if (!ReadControls(values))
        return;
    // A shortage of memory must not cross the signal that ran the preview; the preview then
    // shows the photo, and the dialog stays usable.
    try {
        ApplyToView(m_preview, m_def, values);
    } catch (const std::bad_alloc&) {
        ResetPreview();
        if (m_host.showMessage)
            m_host.showMessage(QStringLiteral("Not enough memory to finish the command."),
                QStringLiteral("Borderlux"));
    }
}

bool ParameterDialog::Run(ParamValues& values)
{
    if (exec() != QDialog::Accepted)
        return false;
    return ReadControls(values);
}

} // namespace borderlux
