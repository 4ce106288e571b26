// The views and bars the main frame's docking bars and main pane hold, in the
// form they have until their own windows are written: each keeps the state
// the frame hands it (button states, the module or runs it was asked to
// show) and tells the person looking at it that the window is not there yet.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <QWidget>

#include <map>

// The grey notice a placeholder shows.
class CNotYetAvailable : public QWidget
{
    Q_OBJECT
public:
    CNotYetAvailable(const QString& notice, QWidget* parent);
    QString Notice() const { return m_notice; }

private:
    QString m_notice;
};

// Button states by button ID: every button starts enabled.
class CActionButtonStates
{
public:
    // True when the button's state changed.
    bool EnableButton(int id, bool enable);
    bool IsButtonEnabled(int id) const;

private:
    std::map<int, bool> m_enabled;
};

class CButtonAction;

// The results mode's action bar: one action button, "Return to Project
// Input Mode" (command 1123), across the bar's width.
class CResultsActionBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kReturnButtonId = 1123;
    // The button's pictures: lit, then normal.
    static constexpr int kReturnActiveBitmap = 523;
    static constexpr int kReturnNormalBitmap = 524;

    explicit CResultsActionBar(QWidget* parent = nullptr);
    // True when the button's state changed.
    bool EnableButton(int id, bool enable);
    bool IsButtonEnabled(int id) const;
    CButtonAction* Button() const { return m_button; }

signals:
    // A click on the button: the frame carries out the command.
    void commandRequested(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButton();

    CButtonAction* m_button = nullptr;
};

// A tree that shows one grey line saying what it will hold.
class CNotYetAvailableTree : public QTreeWidget
{
    Q_OBJECT
public:
    CNotYetAvailableTree(const QString& notice, QWidget* parent);
};

// The results view and the reports and runs trees live with the reports.
#include "talvane/results/ResultsView.h"
