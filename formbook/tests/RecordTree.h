// A hand-built dialog-definition tree that holds one of each record shape the
// cache must keep: nested CASE groups and a window without any, caption
// bindings, controls with and without bindings, values outside 16 bits,
// lines, rectangles and spreadsheet records.
#pragma once

#include "formbook/Records.h"

namespace formbooktest {

inline CSKControl MakeControl(int kind, int id, int command, int keyword, int element, int dbid)
{
    CSKControl c;
    c.kind = kind;
    c.id = id;
    c.commandIndex = command;
    c.keywordIndex = keyword;
    c.arrayIndex = element;
    c.databaseId = dbid;
    c.x = 10;
    c.y = 20;
    c.width = 80;
    c.height = 12;
    return c;
}

inline CScrnKeyData MakeRecordTree()
{
    CScrnKeyData root;

    // Window 100: a CASE group with a nested one inside.
    CSKDlgWin win;
    win.id = 100;
    win.number2 = 7;
    win.number3 = -5;
    win.x = -1;
    win.modal = 1;
    win.height = 300;
    win.width = 400;
    win.commandIndex = 8;
    win.caption = "Space";
    win.bindingA.commandIndex = 8;
    win.bindingA.keywordIndex = 102;
    win.bindingA.text = "Name: ";
    win.rootCase.isRootCase = 1;
    win.rootCase.hasNestedCases = 1;
    CSKControl noBinding = MakeControl(SK_EDIT, 70000, 0, 0, 0, 0); // an ID beyond 16 bits
    noBinding.displayCondition = 1;
    win.rootCase.controls.Add(noBinding);
    CSKControl stat = MakeControl(SK_STATIC, 1001, 8, 103, 0, 80002000);
    stat.labelOffsetX = -1; // no third binding
    stat.labelOffsetY = -1;
    stat.labelText = "Area ";
    stat.suffixText = " ft2";
    win.rootCase.controls.Add(stat);
    CSKLabel label;
    label.text = "General";
    label.lineEndX = 200;
    label.displayCondition = 2;
    win.rootCase.labels.Add(label);
    CSKLine thin;
    thin.endX = 100;
    thin.penWidth = 0; // kept, never drawn
    thin.scaleFlag = -1;
    thin.displayCondition = 4;
    win.rootCase.lines.Add(thin);
    CSKCase outer;
    outer.hasNestedCases = 1;
    outer.expression.commandIndex = 8;
    outer.expression.keywordIndex = 102;
    outer.expression.op = 5;
    outer.expression.values = {1.5f, -2.0f};
    CSKControl radio = MakeControl(SK_RADIONEXT, 1002, 8, 102, 0, 80001000);
    radio.buttonValue = -1;
    radio.controlValue = 3;
    outer.controls.Add(radio);
    CSKCase inner;
    inner.expression.isElse = 1;
    inner.controls.Add(MakeControl(SK_COMBO, 1003, 8, 104, 2, 80003002));
    outer.nestedCases.Add(inner);
    win.rootCase.nestedCases.Add(outer);
    root.dlgWins.Add(win);

    // Window 101: no CASE group at all, an icon button and a rectangle.
    CSKDlgWin plain;
    plain.id = 101;
    plain.caption = "Plain";
    plain.rootCase.isRootCase = 1;
    CSKControl icon = MakeControl(SK_ICONBUTTON, 1101, 2, 0, 4, 0);
    icon.decimals = -1;
    icon.buttonValue = 12;
    icon.iconText7 = "FANM";
    icon.iconText3 = "three";
    icon.iconText6 = "six";
    plain.rootCase.controls.Add(icon);
    CSKRect rect;
    rect.bottomEdge = -1;
    rect.rightEdge = -3;
    rect.fillRed = rect.fillGreen = rect.fillBlue = -2;
    rect.borderWidth = 2;
    rect.cornerWidth = 6;
    plain.rootCase.rects.Add(rect);
    root.dlgWins.Add(plain);

    // Sheet 40 with two pages, the second with a sub-page.
    CSKTabDlgSheet sheet;
    sheet.id = 40;
    sheet.topicHelpId = 77;
    sheet.commandIndex = 9;
    sheet.headerHeight = 44;
    sheet.caption = "Zone";
    sheet.rootCase.isRootCase = 1;
    sheet.bindingB.commandIndex = 9;
    sheet.bindingB.decimals = 2;
    for (int p = 0; p < 2; ++p) {
        CSKTabDlgPage page;
        page.id = 41 + p;
        page.commandIndex = 10 + p;
        page.caption = p ? "Second" : "First";
        page.displayCondition = p ? 5 : 3;
        page.rootCase.isRootCase = 1;
        if (p == 1) {
            CSKSubTabDlgPage sub;
            sub.id = 43;
            sub.caption = "Sub";
            sub.displayCondition = 1;
            sub.rootCase.isRootCase = 1;
            page.subPages.Add(sub);
        }
        sheet.pages.Add(page);
    }
    root.tabSheets.Add(sheet);

    // A spreadsheet definition with a key beyond 16 bits, a header list and
    // main-spreadsheet entries for command 5.
    CSKQVSpread spread;
    spread.name = "SPACES";
    spread.key = 70266;
    spread.keyCopy = 70266;
    spread.listMode = 1;
    CSKQVSpreadConfig config;
    config.commandIndex = 8;
    config.typeFilter = -1;
    CSKQVSpreadCol col;
    col.title = "Area";
    col.editable = 1;
    col.keywordIndex = 103;
    col.arrayIndex = -1;
    col.cellType = "CHECK_BOX";
    config.columns.Add(col);
    spread.configs.Add(config);
    root.spreads.Add(spread);
    CSKQVSpreadHeader header;
    header.headerType = 2;
    header.texts = {"Name", "Type"};
    root.spreadHeaders.Add(header);
    root.mainSpreads[4].AddPair(5, "Area", 103);
    root.mainSpreads[4].AddPair(5, "Volume", 104);
    return root;
}

} // namespace formbooktest
