/*
 * Rebuilds a combo box from the parent components found for a command; a null box gives 0 before
 * anything is looked up.
 */
#include "talvane/services/ParentComboBox.h"

#include "talvane/services/BDLValueOps.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

int FillParentComponentCombo(QComboBox* box, int command)
{
    if (!box)
        return 0;
    box->clear();
    const ParentComponentChoices choices = GetParentComponentChoices(command);
    for (const auto& item : choices.items)
        box->addItem(QString::fromStdString(item.name), QVariant::fromValue<qlonglong>(item.reference));
    // Comes after the items, since the index must name one already present.
    box->setCurrentIndex(choices.selected);
    box->setEnabled(box->count() > 0);
    return box->count() > 0 ? 1 : 0;
}
