// Classes described at run time: CObject with its class record. A record
// names the class, its archive schema, how to create an object and its base,
// so a container can be handed a class (a grid's cell class) and check what it
// was given, and a loader can create an element before it loads itself.
//
// In the class body: TALVANE_DECLARE_DYNCREATE(name) (or TALVANE_DECLARE_SERIAL
// for classes that read and write themselves through an archive). Once per
// class: TALVANE_IMPLEMENT_DYNCREATE(name, base) in a header, or
// TALVANE_IMPLEMENT_SERIAL(name, base, schema) in one source file. The archive
// layouts of this system hold no class tags: collections write their elements
// through the elements' own Serialize.
#pragma once

#include <memory>

class CObject;
class CQVArchive;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    unsigned m_wSchema; // 0xFFFF for classes that are not serialised
    CObject* (*m_pfnCreateObject)(); // null for abstract classes
    const CRuntimeClass* m_pBaseClass; // null for CObject itself

    // A new object of the class (null for an abstract class); the caller owns it.
    std::unique_ptr<CObject> CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return true;
        return false;
    }
};

class CObject
{
public:
    virtual ~CObject() = default;
    static const CRuntimeClass classCObject;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    virtual void Serialize(CQVArchive&) { }
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

inline const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

inline std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    return std::unique_ptr<CObject>(m_pfnCreateObject ? m_pfnCreateObject() : nullptr);
}

// A new object of a class known to derive from T, or null when it does not.
template <class T> std::unique_ptr<T> CreateObjectAs(const CRuntimeClass* cls, const CRuntimeClass* base)
{
    if (!cls || !cls->IsDerivedFrom(base))
        return nullptr;
    std::unique_ptr<CObject> object = cls->CreateObject();
    if (auto* t = dynamic_cast<T*>(object.get())) {
        object.release();
        return std::unique_ptr<T>(t);
    }
    return nullptr;
}

#define TALVANE_RUNTIME_CLASS(name) (&name::class##name)

#define TALVANE_DECLARE_DYNCREATE(name)                                                                                \
public:                                                                                                                \
    static const CRuntimeClass class##name;                                                                            \
    static CObject* CreateObject() { return new name; }                                                                \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##name; }

#define TALVANE_DECLARE_SERIAL(name) TALVANE_DECLARE_DYNCREATE(name)

#define TALVANE_IMPLEMENT_DYNCREATE(name, base)                                                                        \
    inline const CRuntimeClass name::class##name = {#name, 0xFFFF, &name::CreateObject, TALVANE_RUNTIME_CLASS(base)};

#define TALVANE_IMPLEMENT_SERIAL(name, base, schema)                                                                   \
    const CRuntimeClass name::class##name = {#name, schema, &name::CreateObject, TALVANE_RUNTIME_CLASS(base)};
