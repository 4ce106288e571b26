#include "talvane/shell/PlaceholderViews.h"

#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

CNotYetAvailable::CNotYetAvailable(const QString& notice, QWidget* parent) : QWidget(parent), m_notice(notice)
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    auto* label = new QLabel(notice, this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

bool CActionButtonStates::EnableButton(int id, bool enable)
{
    auto [it, inserted] = m_enabled.try_emplace(id, true);
    if (it->second == enable)
        return false;
    it->second = enable;
    return true;
}

bool CActionButtonStates::IsButtonEnabled(int id) const
{
    const auto it = m_enabled.find(id);
    return it == m_enabled.end() || it->second;
}

CResultsActionBar::CResultsActionBar(QWidget* parent)
    : CNotYetAvailable(tr("The results actions are not available yet."), parent)
{
}

CNotYetAvailableTree::CNotYetAvailableTree(const QString& notice, QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    auto* item = new QTreeWidgetItem(this, QStringList{notice});
    item->setFlags(Qt::NoItemFlags);
    item->setToolTip(0, notice);
}
