// The base of the classes that read and write themselves through an archive
// and that loaders create by class: CObject with its run-time class record.
//
// A class declares itself with TALVANE_DECLARE_SERIAL in its body and
// TALVANE_IMPLEMENT_SERIAL(class, schema) in one source file. That gives it
// the static CreateObject (a new default-constructed object), the static
// record class<Name> (class name as written, schema, creation function) and
// GetRuntimeClass. The archive layouts of this system hold no class tags:
// collections write their elements through the elements' own Serialize, and
// a loader creates each element by its class before letting it load itself.
#pragma once

#include "common/QVArchive.h"

#include <memory>

class CObject;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    unsigned m_wSchema;
    CObject* (*m_pfnCreateObject)();

    // A new object of the class; the caller owns it.
    std::unique_ptr<CObject> CreateObject() const;
};

class CObject
{
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const = 0;
    virtual void Serialize(CQVArchive& ar) = 0;

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

inline std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    return std::unique_ptr<CObject>(m_pfnCreateObject ? m_pfnCreateObject() : nullptr);
}

#define TALVANE_DECLARE_SERIAL(className)                                                                              \
public:                                                                                                                \
    static const CRuntimeClass class##className;                                                                       \
    static CObject* CreateObject();                                                                                    \
    const CRuntimeClass* GetRuntimeClass() const override;

#define TALVANE_IMPLEMENT_SERIAL(className, schema)                                                                    \
    CObject* className::CreateObject() { return new className; }                                                       \
    const CRuntimeClass className::class##className                                                                    \
    {                                                                                                                  \
#className, schema, &className::CreateObject                                                                   \
    };                                                                                                                 \
    const CRuntimeClass* className::GetRuntimeClass() const { return &class##className; }
