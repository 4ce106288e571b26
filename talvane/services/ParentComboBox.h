// The parent combo box of a new BDL component.
#pragma once

class QComboBox;

// Empties the box and fills it with the components of the command's parent
// commands (name as text, absolute reference as item data), selecting the
// first parent command's active component. A box left empty is disabled and
// 0 returned; otherwise the box is enabled and 1 returned.
int FillParentComponentCombo(QComboBox* box, int command);
