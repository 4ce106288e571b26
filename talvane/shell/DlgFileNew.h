// "New Project Options": the choice between a building description made by
// a wizard and a blank slate, asked by the New command. The wizard choice
// lists the building wizards; none are built yet, so the list stays empty
// and the dialog says so when the wizard choice is confirmed.
#pragma once

#include <QDialog>

#include <functional>

class QButtonGroup;
class QLabel;
class QListWidget;

class CDlgFileNew : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWizardGenerated = 0;
    static constexpr int kBlankSlate = 1;

    // preset: the choice to start with (kWizardGenerated or kBlankSlate);
    // any other value starts with the wizard choice.
    explicit CDlgFileNew(QWidget* parent, int preset = -1);

    // Shows the dialog modally (through the modal handler when one is
    // installed): reply::kOk or reply::kCancel.
    int DoModal();
    int Choice() const;
    void SetChoice(int choice);
    // The wizard chosen with the wizard choice, -1 when none.
    int WizardChoice() const { return m_wizardChoice; }
    int WizardCount() const;

    // Tests answer the dialog through this function instead of showing it;
    // returns the handler it replaces (empty: the real dialog).
    using ModalHandler = std::function<int(CDlgFileNew&)>;
    static ModalHandler SetModalHandler(ModalHandler handler);

    // Takes the choice: a blank slate closes the dialog; the wizard choice
    // needs a wizard chosen from the list. False when the dialog stays open.
    bool Confirm();

protected:
    void accept() override;

private:
    QButtonGroup* m_choices = nullptr;
    QListWidget* m_wizards = nullptr;
    QLabel* m_note = nullptr;
    int m_wizardChoice = -1;
};
