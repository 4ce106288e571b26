// The windows of the bound controls of the property screens: an edit, a
// combo box, a button (check box, radio button or push button) and a
// picture, each made from a control record of the screen definitions. The
// values and their rules live in the models of BoundValues.h; these windows
// show them in the colour of their data status and pass on what a person
// types, chooses or clicks.
#pragma once

#include "talvane/propscreens/BoundValues.h"
#include "talvane/propscreens/ScreenLayout.h"
#include "talvane/uikit/WindowMessage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>

#include <functional>
#include <memory>

struct CSKControl;
class CImageFile;

namespace talvane::propscreens {
// The host a control commits through: the nearest window above it that is
// one, else the program's default.
PropertyEditHost& HostOf(QWidget* control);
// The screen metrics the definitions are laid out with.
UnitMetrics CurrentUnitMetrics();
// The rectangle of a control record at an origin, in its parent's pixels.
QRect DefinitionRect(const CSKControl& definition, int originX, int originY);

// What the bound edit and combo box share: their record, help IDs and tool
// tip, and the private messages they answer.
class BoundControlCommon
{
public:
    // Puts the control on its parent at the rectangle and takes the record's
    // ID, name (prefix and ID), help IDs, tool tip and font.
    void Attach(QWidget* self, QWidget* parent, const CSKControl& definition, const QRect& rect, const char* namePrefix,
        int defaultTopicHelpId);
    // Reload, commit, and the data-status and not-applicable questions.
    void AnswerMessages(std::function<void()> reload, std::function<int()> commit, std::function<int()> status,
        std::function<bool()> notApplicable);
    bool Dispatch(QEvent* event) { return m_messages.dispatch(event); }
    // Asks the main frame for the data-item menu of the control's value
    // (help, restore default, range and user default). decimals -1: a combo
    // box. False without a frame.
    bool ShowDataItemMenu(
        QWidget* self, long databaseId, int reference, bool bdl, bool editable, int decimals, bool keywordByType) const;

    const CSKControl* definition = nullptr;
    int helpId = 0;
    int topicHelpId = 0;
    std::string toolTip;

private:
    talvane::MessageMap m_messages;
};

} // namespace talvane::propscreens

class CQVCtrlEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CQVCtrlEdit(QWidget* parent = nullptr);

    // Made from a control record at the origin (pixels in the parent); the
    // value is read at once. bindingKind kBindBDB binds the record's database
    // ID to the active building-database object.
    bool CreateFromDefinition(QWidget* parent, const CSKControl* definition, int originX, int originY,
        int defaultTopicHelpId, bool fileNameSafe, bool editable, int bindingKind = talvane::propscreens::kBindBDL);

    talvane::propscreens::BoundEditModel& Model() { return m_model; }
    const CSKControl* Definition() const { return m_common.definition; }
    long DatabaseId() const { return m_model.databaseId; }
    bool IsNotApplicable() const { return m_model.notApplicable; }
    int HelpId() const { return m_common.helpId; }
    int TopicHelpId() const { return m_common.topicHelpId; }
    const std::string& ToolTipText() const { return m_common.toolTip; }

    // Reads the value (kept while typed text is uncommitted) and shows it.
    void ReadValue();
    // Commits typed text: 0 when refused by the value check or the link.
    int CommitValue();

    // Right click and Alt+F1: the data-item menu.
    bool ShowDataItemMenu();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showModel();

    talvane::propscreens::BoundEditModel m_model;
    talvane::propscreens::BoundControlCommon m_common;
};

class CQVCtrlComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CQVCtrlComboBox(QWidget* parent = nullptr);

    bool CreateFromDefinition(QWidget* parent, const CSKControl* definition, int originX, int originY,
        int defaultTopicHelpId, bool inPage, bool editable, int bindingKind = talvane::propscreens::kBindBDL);

    talvane::propscreens::BoundComboModel& Model() { return m_model; }
    const CSKControl* Definition() const { return m_common.definition; }
    long DatabaseId() const { return m_model.databaseId; }
    bool IsNotApplicable() const { return m_model.notApplicable; }
    int HelpId() const { return m_common.helpId; }
    int TopicHelpId() const { return m_common.topicHelpId; }
    const std::string& ToolTipText() const { return m_common.toolTip; }

    void ReadValue();
    // Commits the item at the position as a person's choice.
    int CommitPosition(int position);

    bool ShowDataItemMenu();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showModel();

    talvane::propscreens::BoundComboModel m_model;
    talvane::propscreens::BoundControlCommon m_common;
    bool m_filling = false;
};

class CQVCtrlButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CQVCtrlButton(QWidget* parent = nullptr);

    bool CreateFromDefinition(
        QWidget* parent, const CSKControl* definition, int originX, int originY, int defaultTopicHelpId, bool editable);

    talvane::propscreens::BoundButtonModel& Model() { return m_model; }
    const CSKControl* Definition() const { return m_definition; }
    long DatabaseId() const { return m_model.databaseId; }
    bool IsNotApplicable() const { return m_model.notApplicable; }
    const std::string& ToolTipText() const { return m_toolTip; }

    void ReadValue();
    // A click: a check box or radio button commits (the shown state follows
    // the model); a push button with a command posts it to the main frame.
    void Click();

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    talvane::propscreens::BoundButtonModel m_model;
    talvane::MessageMap m_messages;
    const CSKControl* m_definition = nullptr;
    std::string m_toolTip;
};

// Where a push button's command goes (the main frame); none: the top-level
// window of the button.
void SetPushButtonCommandTarget(QObject* target);

class CQVCtrlPicture : public QFrame
{
    Q_OBJECT
public:
    explicit CQVCtrlPicture(QWidget* parent = nullptr);
    ~CQVCtrlPicture() override;

    bool CreateFromDefinition(QWidget* parent, const CSKControl* definition, int originX, int originY, int, int);

    const CSKControl* Definition() const { return m_definition; }
    // What the last paint showed: the picture (true) or the two lines of
    // explanation, and the rectangle the image was drawn into.
    bool ShowedImage() const { return m_showedImage; }
    const QString& FirstLine() const { return m_line1; }
    const QString& SecondLine() const { return m_line2; }
    QRect DrawnRect() const { return m_drawn; }
    // The picture ID used at the screen's text height, and its file's path
    // ("" when it resolves to none).
    int PictureIdInUse() const;
    std::string ResolvedPath(int* imageType = nullptr) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CSKControl* m_definition = nullptr;
    int m_pictureId = 0;
    int m_largePictureId = 0;
    bool m_stretch = false;
    bool m_keepProportions = false;
    QColor m_background;
    std::unique_ptr<CImageFile> m_image;
    bool m_showedImage = false;
    QString m_line1;
    QString m_line2;
    QRect m_drawn;
};

namespace talvane::propscreens {
// Makes the bound control a record describes (edit, combo box, button or
// picture) on a dialog, at an origin; combo boxes and pictures sit inset by
// boxInset pixels, and inPage marks controls of a tab page. Null for records
// of other kinds or a control that could not be made.
QWidget* CreateBoundControl(
    QWidget* dialog, const CSKControl& control, QPoint origin, int defaultTopic, bool inPage, int boxInset);
// The database ID a bound control (edit, combo box or button) shows; 0 for
// any other window.
long BoundDatabaseId(QWidget* control);
} // namespace talvane::propscreens
