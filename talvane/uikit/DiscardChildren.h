// Taking down the controls of a panel that rebuilds itself. A rebuild often
// runs inside a signal of one of those controls (a combo box's activated, a
// button's clicked); deleting the emitter there leaves Qt returning into a
// destroyed object. The children are hidden and unparented at once (so the
// panel's layout, findChildren and painting no longer see them) and deleted
// when control is back in the event loop. Their focus events are swallowed on
// the way out: a control losing the focus as it goes commits nothing.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace talvane {

namespace detail {

class SwallowFocusEvents : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn ||
            event->type() == QEvent::FocusAboutToChange;
    }
};

inline QObject* swallowFocusEvents()
{
    static QPointer<QObject> filter;
    if (!filter)
        filter = new SwallowFocusEvents(QCoreApplication::instance());
    return filter;
}

} // namespace detail

inline void DiscardChildWidgets(QWidget* parent)
{
    if (!parent)
        return;
    const QList<QWidget*> children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QObject* filter = detail::swallowFocusEvents();
    for (QWidget* child : children) {
        child->installEventFilter(filter);
        for (QWidget* inner : child->findChildren<QWidget*>())
            inner->installEventFilter(filter);
    }
    for (QWidget* child : children) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
}

} // namespace talvane
