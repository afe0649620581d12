/*
 * Starts a rectangular selection on the main view and opens a small window that runs crop or
 * red-eye removal on it. StartAreaSelection puts the view into select mode with a movable,
 * sizeable rectangle. AreaCommand calls it, opens a TfrmCrop or TfrmRemoveRedEye window and
 * returns false, so the dialog step itself changes nothing. The window's Ok applies the operation
 * to the document's selection; both Ok and Cancel reset the view's mouse mode and call Finish.
 */
#include "adjust/ui/selection_tool_dialog.h"

#include "document/layer_view.h"
#include "platform/ui/img_vect.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace borderlux {

void StartAreaSelection(TImgVect& view)
{
    TIELayerView* model = view.LayerView();
    // A view without a model is left as it was: no mode change, no selection.
    if (!model)
        return;
    const TIEBitmap& photo = model->Bitmap();
    const int w = photo.Width(), h = photo.Height();
    // The quarter point in photo pixels, for example 250, 150 for a 1000 x 600 photo, which gives
    // an extent of 500 x 300.
    const int column = int(std::nearbyint(w / 4.0)), row = int(std::nearbyint(h / 4.0));
    // Mapped to view coordinates so the rectangle starts at that photo pixel whatever the zoom and
    // scroll.
    const QPointF corner = view.BitmapRectToClient(QRect(column, row, 1, 1)).topLeft();
    const int x1 = int(std::floor(corner.x())), y1 = int(std::floor(corner.y()));
    view.SetMouseInteraction(miSelect);
    view.SetSelectionOptions(iesoAnimated | iesoSizeable | iesoMoveable | iesoMarkOuter);
    // The extent is photo pixels counted in view pixels: the middle half of the photo at 100 %.
    view.SelectClientRect(
        QRect(x1, y1, int(std::nearbyint(w / 2.0)), int(std::nearbyint(h / 2.0))));
}

TSelectionToolWindow::TSelectionToolWindow(const OperationHost& host, const OperationDef& def,
    const QString& objectName, const QString& firstLine)
    : TEditToolWindow(host.parent, 199, 90, true)
    , m_host(host)
    , m_def(def)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("Info"));
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(11);
    setFont(font);

    // The caller's first line, then the shared instruction on a second line.
    Label1 = new QLabel(firstLine + QStringLiteral("\nThen click button [Ok]"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = font;
    big.setPixelSize(15);
    Label1->setFont(big);
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Button1 = new QPushButton(QStringLiteral("Ok"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 8);
    column->addWidget(Label1);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    column->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &TSelectionToolWindow::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TSelectionToolWindow::Button2Click);
    Button1->setFocus();
}

void TSelectionToolWindow::Button1Click()
{
    // With no document, Ok does nothing and the window stays open.
    if (!m_host.document)
        return;
    // An empty selection keeps the window open so the user can select and click again.
    if (!m_host.document->View().HasSelection()) {
        if (m_host.showMessage)
            m_host.showMessage(QStringLiteral("Please select area first"), QStringLiteral("Info"));
        return;
    }
    // The operation on the user's selection: no rectangle given.
    std::string error;
    // On failure the error is shown, but the window still resets the mouse mode and closes below.
    if (!ApplyOperation(*m_host.document, m_def, DefaultValues(m_def), error) && m_host.showMessage)
        m_host.showMessage(QString::fromStdString(error), QStringLiteral("Info"));
    if (m_host.view)
        m_host.view->SetMouseInteraction(kMouseNone);
    Finish();
}

void TSelectionToolWindow::Button2Click()
{
    // Cancel drops the selection and repaints the viewport so the marquee disappears.
    if (m_host.document)
        m_host.document->View().Deselect();
    if (m_host.view) {
        m_host.view->SetMouseInteraction(kMouseNone);
        m_host.view->viewport()->update();
    }
    Finish();
}

TfrmCrop::TfrmCrop(const OperationHost& host, const OperationDef& def)
    : TSelectionToolWindow(
        host, def, QStringLiteral("TfrmCrop"), QStringLiteral("Select area to crop,"))
{
}

TfrmRemoveRedEye::TfrmRemoveRedEye(const OperationHost& host, const OperationDef& def)
    : TSelectionToolWindow(host, def, QStringLiteral("TfrmRemoveRedEye"),
        QStringLiteral("Select area to remove red eye,"))
{
}

namespace {

// The command's dialog step: after the prepare step, the selection on the main view and the
// window; the window runs the operation from its "Ok".
template <class Window> class AreaCommand : public OperationDialog {
public:
    AreaCommand(const OperationHost& host, const OperationDef& def)
        : m_host(host)
        , m_def(def)
    {
    }

    bool Run(ParamValues&) override
    {
        if (!m_host.view)
            return false;
        StartAreaSelection(*m_host.view);
        (new Window(m_host, m_def))->ShowAtPlace();
        // false because the operation runs later, from the window's Ok, not through the command's
        // values.
        return false;
    }

private:
    OperationHost m_host;
    // Held by reference, so the operation definition must outlive the command.
    const OperationDef& m_def;
};

// Gives each window type its own factory, so both commands share AreaCommand.
template <class Window> OperationDialogFactory areaCommand()
{
    return [](const OperationHost& host, const OperationDef& def) {
        return std::unique_ptr<OperationDialog>(std::make_unique<AreaCommand<Window>>(host, def));
    };
}

} // namespace

} // namespace borderlux

using namespace borderlux;

BORDERLUX_OPERATION_DIALOGS(selection_tool_dialog)
{
    return {
        { "acCrop", areaCommand<TfrmCrop>() },
        { "acRemoveRedEye", areaCommand<TfrmRemoveRedEye>() },
    };
}
