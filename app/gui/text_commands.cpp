// TfrmMain's text tool: the "Insert text" tool button and the "Add Text" menu item that switch
// it on and off, the handlers of the main view's text-editing notifications that show, load
// and hide the Text Style dialog, and the text side of the document's commands (the boxes are
// removed with the document's photo, drawn into it by the prepare step and by Merge).

#include "app/gui/text_tool.h"
#include "platform/ui/img_vect.h"

namespace borderlux {

namespace {

TIEFont fontOf(const QString& face, int points, const QColor& colour)
{
    TIEFont f;
    f.name = face.toStdString();
    f.SetSize(points);
    f.colour = RGBColor(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
    return f;
}

} // namespace

TImgVectObjects* TfrmMain::ImgView_MainObjects() const
{
    return m_text ? &m_text->interaction : nullptr;
}

Tftext* TfrmMain::ftext() const
{
    return m_text ? m_text->dialog.get() : nullptr;
}

void TfrmMain::SetDefaultTextFont(const DefaultTextFont& font)
{
    m_textFont = font;
    if (QAction* button = Command("ToolButtonTextCuror"))
        button->setChecked(false);
    if (QAction* item = Command("AddText1"))
        item->setChecked(false);
}

void TfrmMain::WireTextTool()
{
    if (m_text)
        return;
    m_text = std::make_unique<TextTool>(m_photo.View(), *m_view, this);
    TImgVectObjects& ix = m_text->interaction;

    // The document reaches its text boxes through its hooks.
    m_photo.SetVectObjects(&m_text->objects);
    m_photo.RemoveAllObjects = [&ix] { ix.RemoveAllObjects(); };
    m_photo.UnselectAllObjects = [&ix] { ix.UnselectAllObjects(); };
    m_photo.CopyObjectsToBack = [&ix](bool antialias) { ix.CopyObjectsToBack(antialias); };
    m_photo.ReleaseTextTool = [this] {
        Command("ToolButtonTextCuror")->setChecked(false);
        Command("AddText1")->setChecked(false);
    };
    // The view's own mouse interaction goes off through the document, which keeps it.
    ix.SwitchMouseInteractionOff = [this] { m_photo.SetMouseInteraction(kMouseNone); };

    ix.OnActivateTextEdit = [this](TImgVect&) { ImgView_MainActivateTextEdit(); };
    ix.OnDeactivateTextEdit = [this](TImgVect&) { ImgView_MainDeactivateTextEdit(); };
    ix.OnTextEditCursorMoved = [this](TImgVect&) { ImgView_MainTextEditCursorMoved(); };
    ix.OnTextKeyDown = [this](TImgVect&, int key, Qt::KeyboardModifiers shift) {
        ImgView_MainTextKeyDown(key, shift);
    };

    WireCommand("ToolButtonTextCuror", [this] { ToolButtonTextCurorClick(); });
    WireCommand("AddText1", [this] { AddText1Click(); });
}

void TfrmMain::EndTextEdit()
{
    if (m_text)
        m_text->interaction.EndEditing();
}

void TfrmMain::ToolButtonTextCurorClick()
{
    if (!m_text)
        return;
    // The button has toggled itself before this runs.
    const bool on = Command("ToolButtonTextCuror")->isChecked();
    Command("AddText1")->setChecked(on);
    if (!on) {
        textToolOff();
        return;
    }
    m_photo.PrepareForEffect();
    TIEVectObjects& objects = m_text->objects;
    m_text->interaction.SetObjectInteraction(InsertTextBox);
    objects.SetSingleFormat(-1, false);
    objects.SetBorderStyle(-1, psClear);
    objects.SetCharBackgroundStyle(-1, bsClear);
    objects.SetObjectFont(-1, fontOf(QStringLiteral("Arial"), 14, QColor(255, 0, 0)));
}

void TfrmMain::AddText1Click()
{
    if (!m_text)
        return;
    QAction* button = Command("ToolButtonTextCuror");
    if (button->isChecked()) {
        button->setChecked(false);
        Command("AddText1")->setChecked(false);
        textToolOff();
        return;
    }
    button->setChecked(true);
    Command("AddText1")->setChecked(true);
    m_photo.PrepareForEffect();
    TIEVectObjects& objects = m_text->objects;
    m_text->interaction.SetObjectInteraction(InsertTextBox);
    objects.SetSingleFormat(-1, false);
    objects.SetBorderStyle(-1, psClear);
    // The characters' background style is left as the last switch-on set it: solid (white
    // cells) until the tool button has been used once, clear afterwards.
    objects.SetObjectFont(-1, fontOf(m_textFont.face, m_textFont.pointSize, m_textFont.color));
}

void TfrmMain::textToolOff()
{
    m_text->interaction.SetObjectInteraction(SelectObjects);
    m_text->interaction.CopyObjectsToBack(true);
    m_text->interaction.RemoveAllObjects();
}

void TfrmMain::ImgView_MainActivateTextEdit()
{
    Tftext* dialog = m_text->dialog.get();
    dialog->Text2Controls();
    dialog->show();
    m_text->interaction.FocusView();
}

void TfrmMain::ImgView_MainDeactivateTextEdit()
{
    m_text->dialog->hide();
}

void TfrmMain::ImgView_MainTextEditCursorMoved()
{
    m_text->dialog->Text2Controls();
}

void TfrmMain::ImgView_MainTextKeyDown(int, Qt::KeyboardModifiers)
{
    m_text->dialog->Text2Controls();
}

} // namespace borderlux
