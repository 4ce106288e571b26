// "Create Project from BDL File": asked when the user opens a BDL input
// file; it proposes a new project's name and file under the projects folder
// and asks for the weather file and the user library. The fields and their
// checks live in BDLToProjectForm (ProjectFiles.h); this is their window.
#pragma once

#include "talvane/services/ProjectFiles.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

class CDlgBDLToProject : public QDialog
{
    Q_OBJECT
public:
    CDlgBDLToProject(QWidget* parent, const std::string& bdlPath);

    // Shows the dialog modally (through the modal handler when one is
    // installed): reply::kOk with the fields filled, reply::kCancel with an empty
    // project file.
    int DoModal();
    using ModalHandler = std::function<int(CDlgBDLToProject&)>;
    static ModalHandler SetModalHandler(ModalHandler handler);

    // OK: the checks of the form; true when the dialog may close. A
    // replace question is asked through the program's message box.
    bool OnOK();
    void OnCancel();
    // The browse buttons of the project file (1045), weather file (1046) and
    // user library (1047).
    void OnBrowse(int button);

    talvane::shell::BDLToProjectForm& Form() { return m_form; }
    const talvane::shell::BDLToProjectForm& Form() const { return m_form; }
    QLineEdit* Field(talvane::shell::BDLToProjectForm::Field field) const;
    // Shows the form's texts in the fields.
    void UpdateFields();

protected:
    void accept() override;
    void reject() override;

private:
    void TakeFields();

    talvane::shell::BDLToProjectForm m_form;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_file = nullptr;
    QLineEdit* m_weather = nullptr;
    QLineEdit* m_library = nullptr;
};

// "Corvane DBID Information": translates a building-database ID into the
// "Component:Property" text that names it, and back.
class CDlgDBIDInfo : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgDBIDInfo(QWidget* parent);
    // Translates the fields and shows the result.
    void OnTranslate();
    QString Result() const;
    QLineEdit* IDField() const { return m_id; }
    QLineEdit* TextField() const { return m_text; }

private:
    QLineEdit* m_id = nullptr;
    QLineEdit* m_text = nullptr;
    class QLabel* m_result = nullptr;
};
