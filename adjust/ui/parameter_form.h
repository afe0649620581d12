#pragma once

// The generic parameter dialog of an operation, built from its description: the preview view
// with its caption, one labelled slider or edit box per parameter shown in dialogs, and the
// buttons "Preview" (unless the preview follows the first slider), "Ok" and "Cancel".
//
// Its life follows one use of the command:
// - made after the prepare-for-effect step; each control set to the parameter's default (a
//   slider with a live preview computes it once here);
// - the photo (the document's current raster) copied into the preview view, so the dialog
//   opens on the unchanged photo whatever its controls say;
// - every preview starts again from the unchanged photo, at full resolution, and runs the
//   operation's own call on the preview view's processor;
// - the controls are read only when the dialog ends with OK; text in an edit box that is not
//   a whole number shows the conversion error and the command ends without a change.

#include "adjust/ui/operation_dialog.h"
#include "document/layer_view.h"

#include <QDialog>

#include <vector>

class QAbstractSlider;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace borderlux {

class TImgVect;

class ParameterDialog : public QDialog, public OperationDialog {
    Q_OBJECT
public:
    ParameterDialog(const OperationHost& host, const OperationDef& def);
    ~ParameterDialog() override;

    bool Run(ParamValues& values) override;

    /// The preview view's model: its layer 0 holds what the preview shows.
    TIELayerView& PreviewView() { return m_preview; }
    /// Reads the controls into values; false after reporting a control that cannot be read.
    /// A dialog with controls of its own reads them after the generic ones.
    virtual bool ReadControls(ParamValues& values);
    /// The preview handler: the unchanged photo into the preview view, then the operation on it.
    void ShowPreview();
    /// Copies the document's current raster into the preview view.
    void ResetPreview();

    /// Gives a sizeable dialog its outer size (the layout's width and height) when first shown.
    void setVisible(bool visible) override;

protected:
    /// Adds a control of a derived dialog below the generic ones, above the buttons.
    void AddControlRow(QWidget* widget);
    const OperationHost& Host() const { return m_host; }

private:
    struct Control {
        size_t param = 0;
        QAbstractSlider* slider = nullptr;
        QLineEdit* edit = nullptr;
    };

    OperationHost m_host;
    const OperationDef& m_def;
    TIELayerView m_preview;
    TImgVect* m_previewWidget = nullptr;
    std::vector<Control> m_controls;
    QVBoxLayout* m_column = nullptr;
    int m_controlsEnd = 0;
    bool m_built = false;
    bool m_outerSized = false;
};

} // namespace borderlux
