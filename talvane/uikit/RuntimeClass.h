#pragma once
// Classes made from a run-time class description: each class names its base
// and how to create an object, so a caller can hand a class to a container
// (a grid's cell class) and the container can check what it was given.

namespace talvane {

class CObject;

struct CRuntimeClass
{
    const char* className;
    const CRuntimeClass* baseClass;
    CObject* (*createObject)(); // null for abstract classes

    CObject* CreateObject() const { return createObject ? createObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->baseClass)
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
    bool IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }
};

inline const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};

}

#define TALVANE_RUNTIME_CLASS(name) (&name::class##name)

// In the class body: a creatable class with its run-time description.
#define TALVANE_DECLARE_DYNCREATE(name)                                                                                \
public:                                                                                                                \
    static const ::talvane::CRuntimeClass class##name;                                                                 \
    const ::talvane::CRuntimeClass* GetRuntimeClass() const override { return &class##name; }                          \
    static ::talvane::CObject* CreateObject##name() { return new name; }

// At namespace scope, once per class.
#define TALVANE_IMPLEMENT_DYNCREATE(name, base)                                                                        \
    inline const ::talvane::CRuntimeClass name::class##name = {                                                        \
        #name, TALVANE_RUNTIME_CLASS(base), &name::CreateObject##name};
