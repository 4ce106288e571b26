// The create parameter dialog: a named global value (a number, an existing
// symbol or a new symbol) that keywords can use. The dialog creates it.
#pragma once

#include "talvane/propscreens/QVDialog.h"

#include <string>

class QComboBox;
class QLineEdit;

namespace talvane::components {

// Parameter types (the type combo's items).
inline constexpr int kNumericParameter = 0;
inline constexpr int kExistingSymbolParameter = 1;
inline constexpr int kNewSymbolParameter = 2;

// The message refusing a new parameter (empty: it may be created): the
// name, then the type (-1: none chosen), then the value.
std::string CheckNewParameter(const std::string& name, int type, const std::string& value);
// Checks and creates it: empty on success, else why not.
std::string CreateParameter(const std::string& name, int type, const std::string& value);

} // namespace talvane::components

class CDlgCreateParameter : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 31619;
    explicit CDlgCreateParameter(QWidget* parent);

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* ValueEdit() const { return m_value; }

public slots:
    void accept() override;

private:
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_value = nullptr;
};
