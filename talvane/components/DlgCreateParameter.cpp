/*
 * Builds and runs the dialog that adds a parameter to the input. CreateParameter runs
 * CheckNewParameter first and calls TamselCreateParameter only after an empty answer, so both
 * functions answer with one string: empty for success, else the text to show. accept() hands over
 * the three fields; on a refusal it shows the text, moves the focus to the field concerned and
 * leaves the dialog open.
 */
#include "talvane/components/DlgCreateParameter.h"

#include "talvane/components/ComponentCreation.h"
#include "talvane/components/ComponentText.h"
#include "talvane/services/BDLValueOps.h"

#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "platform/tamsel32/Tamsel32.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace talvane::components {

// The first failing test gives the message, so the name is settled before the type and the type
// before the value. The value tests at the end count on the type being in range.
std::string CheckNewParameter(const std::string& name, int type, const std::string& value)
{
    if (name.empty())
        return "You must enter a name in the name field before selecting OK.";
    // The message takes the limit and the excess: a name 3 over the limit passes 3.
    if (name.size() > static_cast<std::size_t>(kMaxComponentName))
        return FormatUIText(19, 41, kMaxComponentName, static_cast<int>(name.size()) - kMaxComponentName);
    if (BDLExpParameterNameToIndex(name.c_str()) > 0)
        return "This name is already in use, enter a unique name for the parameter.";
    // A parameter's name is written into the input like a component's: it
    // needs a letter or digit and may not be a component's name.
    if (BDLExpIsDuplicateUName(name.c_str(), -1) > 0)
        return UIText(19, 27);
    if (!HasAlphaNumericChar(name))
        return UIText(19, 30);
    if (type < kNumericParameter || type > kNewSymbolParameter)
        return "Invalid or no parameter type defined.";
    if (value.empty())
        return "Invalid or no parameter value defined.";
    if (type == kNumericParameter && !IsSingleNumericToken(value.c_str()))
        return "Invalid numeric value entered.";
    // Only an existing symbol is looked up; for a new symbol any value that isn't empty passes.
    if (type == kExistingSymbolParameter && BDLExpSymbolNameToIndex(value.c_str(), 0, 0) <= 0)
        return "Undefined symbol entered for parameter value.";
    return {};
}

std::string CreateParameter(const std::string& name, int type, const std::string& value)
{
    std::string why = CheckNewParameter(name, type, value);
    if (!why.empty())
        return why;
    // A result of 0 or less is a failure; the second argument is 1 for a number and 0 for both
    // symbol types.
    if (TamselCreateParameter(name.c_str(), type == kNumericParameter ? 1 : 0, value.c_str()) <= 0) {
        why = "The parameter could not be created.";
        AppendBDLErrorMessages(why);
    }
    return why;
}

} // namespace talvane::components

using namespace talvane::components;

CDlgCreateParameter::CDlgCreateParameter(QWidget* parent) : CQVDialog(false, kDialogId, kDialogId, parent)
{
    setWindowTitle("Create Parameter");
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    std::string name;
    // The default name is made for the next number: with two parameters present, for 3.
    MakeDefaultComponentName(name, kParameterCommand, BDLExpGetCommandNumOccurences(kParameterCommand) + 1);
    m_name = new QLineEdit(QString::fromStdString(name), this);
    m_name->setObjectName("31620");
    m_type = new QComboBox(this);
    m_type->setObjectName("31621");
    m_type->addItems({"Numeric Value", "Existing Symbol", "New Symbol"});
    // No type is preselected, so the index stays -1 and OK is refused until one is chosen.
    m_type->setCurrentIndex(-1);
    m_value = new QLineEdit(this);
    m_value->setObjectName("31622");
    form->addRow("Parameter Name:", m_name);
    form->addRow("Parameter Type:", m_type);
    form->addRow("Parameter Value:", m_value);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgCreateParameter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgCreateParameter::reject);
    outer->addWidget(buttons);
    setMinimumWidth(375);
}

void CDlgCreateParameter::accept()
{
    const std::string name = m_name->text().toStdString();
    const std::string value = m_value->text().toStdString();
    const int type = m_type->currentIndex();
    const std::string why = CreateParameter(name, type, value);
    if (!why.empty()) {
        ShowMessageBox(why, kProgramCaption, mbox::kOk);
        // The field is picked by the wording of the message, so a change to the texts in
        // CheckNewParameter must be matched here. Texts that fit neither test, a failed creation
        // among them, lead to the name.
        QWidget* focus = why == "Invalid or no parameter type defined."      ? static_cast<QWidget*>(m_type)
            : why.rfind("Invalid", 0) == 0 || why.rfind("Undefined", 0) == 0 ? static_cast<QWidget*>(m_value)
                                                                             : static_cast<QWidget*>(m_name);
        focus->setFocus();
        return;
    }
    CQVDialog::accept();
}
