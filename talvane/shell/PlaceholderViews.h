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

// The results mode's action bar (Return to Project Input Mode and its peers).
class CResultsActionBar : public CNotYetAvailable
{
    Q_OBJECT
public:
    explicit CResultsActionBar(QWidget* parent = nullptr);
    bool EnableButton(int id, bool enable) { return m_buttons.EnableButton(id, enable); }
    bool IsButtonEnabled(int id) const { return m_buttons.IsButtonEnabled(id); }

private:
    CActionButtonStates m_buttons;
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
