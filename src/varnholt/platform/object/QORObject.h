#pragma once

#include "varnholt/platform/object/QORImplementationAdapter.h"

#include <string_view>

/// A component whose type is a name, its late type. What it answers comes from the extensions of that type and of the
/// type's ancestors, then from its C++ class. A type that nobody extends is legal and answers nothing more.
class QORObject : public QORImplementationAdapter {
    QOR_CLASS(QORObject, QORImplementationAdapter);

public:
    QORObject() = default;
    /// With a super type, a late type that is not defined yet is defined under it.
    explicit QORObject(std::string_view lateType, std::string_view superType = {});

    const QORMetaClass* GetMetaObject() const override;

    /// Defines a late type and returns it; it stays defined until QORObjectMetaType::Forget. A name that is already
    /// defined stays as it is.
    static const QORMetaClass* DefType(std::string_view lateType, std::string_view parent);

private:
    const QORMetaClass* m_lateType = nullptr;
};

/// The registry of the types that a QORObject can have. A type is described by its QORMetaClass.
class QORObjectMetaType {
public:
    QORObjectMetaType() = delete;

    /// Null when the name is neither a defined late type nor a class derived from QORObject.
    static const QORMetaClass* find(std::string_view name);

    /// Whether `name` is such a type and a kind of `ancestor`.
    static bool IsAKindOf(std::string_view name, std::string_view ancestor);

    /// Frees what the dictionary has cached and no longer uses. Every description stays valid.
    static void RemoveAllMeta();

    /// Makes a late type that QORObject::DefType defined a mere name again, as it was before: `find` no longer answers
    /// it, and a later DefType may give it another parent. Its description stays valid, and an object of that type
    /// that still lives answers as an object of an undefined type does. A class or an undefined name is left as it is.
    static void Forget(std::string_view lateType);
};
