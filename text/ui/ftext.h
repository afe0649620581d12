#pragma once

// Tftext, "Text Style": the floating tool window of the insert-text tool. While a box is edited
// it shows the format at the caret (Text2Controls) and applies its controls to the selected
// characters or the caret (Controls2Text), through the main view's object side
// (img_vect_objects.h). It stays on top of the application, 501 x 38 client pixels, and is
// centred on its parent window each time it is shown.
//
// One flat tool bar, left to right: FontName (every font family, sorted), FontSize with its
// up-down arrows UpDown1, BoldButton, ItalicButton, UnderlineButton, the grouped LeftAlign,
// CenterAlign, RightAlign, JustifyAlign, and the colour panel ColorSelect, whose click opens
// ColorDialog1. A busy flag keeps the two transfers from running inside each other: loading
// the controls changes them, which would otherwise apply half-loaded values to the text.

#include "text/ui/img_vect_objects.h"

#include <QColor>
#include <QWidget>

class QButtonGroup;
class QColorDialog;
class QComboBox;
class QLineEdit;
class QToolButton;

namespace borderlux {

/// Up-down arrows attached to an edit: a click reads the edit's number (the position when it
/// holds none), steps it by one within Min..Max and writes it back into the edit.
class TUpDown : public QWidget {
public:
    TUpDown(QLineEdit* associate, QWidget* parent);
    int Position() const { return m_position; }
    void SetPosition(int position);
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    /// One step up (+1) or down (-1), as a click on an arrow.
    void Step(int delta);

private:
    QLineEdit* m_associate;
    int m_position = 0;
    int m_min = 0;
    int m_max = 1000;
};

/// A small panel showing a colour; a click calls OnClick.
class TColorPanel : public QWidget {
public:
    explicit TColorPanel(QWidget* parent);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_color = Qt::black;
};

class Tftext : public QWidget {
    Q_OBJECT
public:
    /// The dialog of the main view's object side `objects`, over the main window `parent`.
    Tftext(TImgVectObjects& objects, QWidget* parent);
    ~Tftext() override;

    /// Loads the controls from the format at the caret; nothing while busy.
    void Text2Controls();
    /// Applies the controls to the edited text; nothing while busy. Every control's change or
    /// click runs it.
    void Controls2Text();
    /// Opens ColorDialog1 at the panel's colour; a confirmed colour goes to the panel; then, in
    /// either case, Controls2Text and the keyboard focus to the main view.
    void ColorSelectClick();
    bool Busy() const { return m_busy; }

    QComboBox* FontName() const { return m_fontName; }
    QLineEdit* FontSize() const { return m_fontSize; }
    TUpDown* UpDown1() const { return m_upDown; }
    QToolButton* BoldButton() const { return m_bold; }
    QToolButton* ItalicButton() const { return m_italic; }
    QToolButton* UnderlineButton() const { return m_underline; }
    QToolButton* LeftAlign() const { return m_left; }
    QToolButton* CenterAlign() const { return m_center; }
    QToolButton* RightAlign() const { return m_right; }
    QToolButton* JustifyAlign() const { return m_justify; }
    TColorPanel* ColorSelect() const { return m_color; }
    QColorDialog* ColorDialog1() const { return m_colorDialog; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    QToolButton* addButton(const QString& name, const QString& hint, const QIcon& icon);

    TImgVectObjects& m_objects;
    bool m_busy = false;
    QComboBox* m_fontName = nullptr;
    QLineEdit* m_fontSize = nullptr;
    TUpDown* m_upDown = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_underline = nullptr;
    QToolButton* m_left = nullptr;
    QToolButton* m_center = nullptr;
    QToolButton* m_right = nullptr;
    QToolButton* m_justify = nullptr;
    QButtonGroup* m_alignGroup = nullptr;
    TColorPanel* m_color = nullptr;
    QColorDialog* m_colorDialog = nullptr;
};

} // namespace borderlux
