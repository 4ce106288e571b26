// The details tab of the input modules: the properties of the active
// component as a scrolling form, grouped under headings, each row with its
// label, a bound edit or combo box, units, the element number of an array
// and the data status. What a component type shows comes from the data-form
// definitions (DataFormData.h), read when the first view is made.
#pragma once

#include "talvane/sheets/DataFormData.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/ViewMainTab.h"

#include <QScrollArea>

#include <deque>

struct CSKControl;

namespace talvane::sheets {
// The first control ID of the form's rows.
inline constexpr int kFirstFormControlId = 1200;
// Registers the details tab for every input module.
void RegisterDataFormTab();
} // namespace talvane::sheets

class CDataFormView : public QScrollArea, public talvane::workspace::MainTabPage
{
    Q_OBJECT
public:
    // module: the input module the view serves (0 to 5).
    explicit CDataFormView(QWidget* parent = nullptr, int module = 0);

    // Reads the definition files that are not loaded yet (each failure is
    // said once per view), then builds the form.
    void OnInitialUpdate();
    void BuildControls();
    void DestroyControls();

    const CDFDComponentType* Definition() const { return m_definition; }
    QWidget* Canvas() const { return m_canvas; }
    QSize TotalSize() const { return m_total; }
    // The form's title over the active component's name (empty without a form).
    QString Title() const;
    // The text the row's tooltip shows for a control (empty: none).
    QString ToolTipFor(QWidget* control) const;
    void EnterTab() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DataFormCanvas;
    void Paint(QPainter& painter);
    void BuildBDLProperty(CDFDProperty& p, int& y, int& id, int reference);
    void BuildDatabaseProperty(CDFDProperty& p, int& y, int& id, int objectIndex);
    void Rebuild();
    // Every control reads its value again.
    void ReloadValues();
    qintptr OnDataChanged(long databaseId);
    qintptr OnRestoreDefault(quintptr wParam, long databaseId);

    int m_module;
    bool m_needsBuild = true;
    bool m_databaseFormsTried = false; // the building-database forms were read (or tried) for this view
    const CDFDComponentType* m_definition = nullptr;
    int m_source = 0; // of the active object the form was built for
    QSize m_total;
    QWidget* m_canvas = nullptr;
    std::deque<CSKControl> m_records; // what the bound controls were made from
    talvane::MessageMap m_messages;
};
