// TfrmMain's printing commands: "Print" and "Print Area" with its TfrmPrintInfo windows.
// Both print the flat picture of the document, exactly what "Save as..." writes (all visible
// layers, the text objects on top), and neither changes the document: no layers are merged,
// no text is burnt in, and Undo still removes what it removed before printing.

#include "app/gui/frm_main.h"
#include "output/print_picture.h"
#include "output/ui/frm_print_info.h"
#include "output/ui/print_preview_dialog.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/img_vect.h"
#include "platform/ui/tool_window.h"

#include <cmath>

namespace borderlux {

namespace {

// To the nearest integer, halves to the even neighbour (the default rounding mode).
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

} // namespace

void TfrmMain::acPrintExecute()
{
    EndTextEdit();
    if (m_photo.UnselectAllObjects)
        m_photo.UnselectAllObjects();
    QImage picture;
    {
        BusyCursor busy;
        picture = RenderPrintPicture(m_photo.View());
    }
    if (PrintablePicture(picture) && PrintDialog)
        PrintDialog(picture);
}

void TfrmMain::acPrintAreaExecute()
{
    // The selection is kept in pixels of the current layer's raster and cut to it; on the photo
    // layer those are the pixels of the picture, so the area can lie anywhere on the photo and
    // not only inside a frame or stamp that happens to be current.
    m_photo.View().SetCurrentLayer(0);
    const TIEBitmap& raster = m_photo.View().Bitmap();
    const int w = raster.Width();
    const int h = raster.Height();
    // The rectangle starts at the view position of the raster's quarter point; its size, half
    // the raster's, is added in view pixels without the zoom, so it covers the middle half of
    // the picture at 100 % only.
    const QPointF start = m_view->ImageToClient(QPointF(roundEven(w / 4.0), roundEven(h / 4.0)));
    const int x1 = int(std::floor(start.x()));
    const int y1 = int(std::floor(start.y()));
    m_view->SetSelectionOptions(iesoAnimated | iesoSizeable | iesoMoveable);
    m_photo.SetMouseInteraction(miSelect);
    m_view->SelectClientRect(QRect(x1, y1, roundEven(w / 2.0), roundEven(h / 2.0)));
    m_view->viewport()->update();

    auto* window = new TfrmPrintInfo(this);
    window->OnOk = [this](TfrmPrintInfo& w) { PrintAreaOk(w); };
    window->OnCancel = [this](TfrmPrintInfo& w) { PrintAreaCancel(w); };
    PlaceToolWindow(*window);
    window->show();
    // Placed again now that the window system has framed it.
    PlaceToolWindow(*window);
}

void TfrmMain::PrintAreaOk(TfrmPrintInfo&)
{
    if (!m_photo.View().HasSelection()) {
        ShowMessageBox(QStringLiteral("Please select the area to print"), QStringLiteral("Info"));
        return;
    }
    EndTextEdit();
    if (m_photo.UnselectAllObjects)
        m_photo.UnselectAllObjects();
    // The selection stays visible; the mouse now only sizes layers, and the text tool is off.
    m_photo.SetMouseInteraction(miResizeLayers);
    if (m_photo.ReleaseTextTool)
        m_photo.ReleaseTextTool();
    QImage area;
    {
        BusyCursor busy;
        area = RenderPrintAreaPicture(m_photo.View());
    }
    if (PrintablePicture(area) && PrintDialog)
        PrintDialog(area);
}

void TfrmMain::PrintAreaCancel(TfrmPrintInfo& window)
{
    m_photo.View().Deselect();
    m_photo.SetMouseInteraction(miResizeLayers);
    m_view->viewport()->update();
    window.hide();
    window.deleteLater();
}

} // namespace borderlux
