// The document a frame's views show: the base of the project document. The
// frame asks it for its path and marks it modified; the project document
// adds the project itself.
#pragma once

#include <QObject>
#include <QString>

class CDocument : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void SetModifiedFlag(bool modified = true) { m_modified = modified; }
    bool IsModified() const { return m_modified; }
    const QString& GetPathName() const { return m_pathName; }
    void SetPathName(const QString& path) { m_pathName = path; }

private:
    bool m_modified = false;
    QString m_pathName;
};
