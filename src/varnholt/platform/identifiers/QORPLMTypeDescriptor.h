#pragma once

#include "varnholt/platform/identifiers/QORPLMCoreBehavior.h"
#include "varnholt/platform/identifiers/QORPLMTypeH.h"
#include "varnholt/platform/object/Result.h"

namespace varnholt {

/// A type to add to the tree. It takes its core behaviour from its parent.
struct PLMTypeDefinition {
    QORUnicodeString name{};
    /// None for an extension.
    QORPLMTypeH parent;
    /// When empty, the parent's.
    QORUnicodeString modeler{};
    QORUnicodeString package{};
    /// A customer's specialisation of a modeler's type.
    bool customized = false;
    bool extension = false;
    /// Inherited by the types below.
    bool structuredConnection = false;
};

/// Defines a type for the life of the process. S_FALSE when the name is already defined with that parent,
/// E_INVALIDARG for an empty name, an unknown parent, or a name defined with another parent.
[[nodiscard]] HRESULT DefinePLMType(const PLMTypeDefinition& definition);

}  // namespace varnholt

/// Reads the tree of types. Predicates answer S_OK for yes and S_FALSE for no. A type that is not valid fails a read
/// with E_INVALIDARG and answers a predicate with S_FALSE.
class QORPLMTypeDescriptor {
public:
    [[nodiscard]] static HRESULT GetTypeName(const QORPLMTypeH& type, QORUnicodeString& name);
    [[nodiscard]] static HRESULT GetModelerName(const QORPLMTypeH& type, QORUnicodeString& name);
    /// A type is a kind of itself.
    [[nodiscard]] static HRESULT IsKindOf(const QORPLMTypeH& type, const QORPLMTypeH& ancestor);
    /// The nearest type, from `type` upwards, that is not customised.
    [[nodiscard]] static HRESULT GetModelerType(const QORPLMTypeH& type, QORPLMTypeH& modelerType);
    /// The base types are those that modelers define: a customised type has its modeler's type as base type.
    [[nodiscard]] static HRESULT GetBrevType(const QORPLMTypeH& type, QORPLMTypeH& baseType);
    [[nodiscard]] static HRESULT IsBrevType(const QORPLMTypeH& type);
    /// The type at the top of the tree, such as `PLMType_CoreReference`.
    [[nodiscard]] static HRESULT GetCoreType(const QORPLMTypeH& type, QORPLMTypeH& coreType);
};

class QORPLMTypeProtectedDescriptor {
public:
    [[nodiscard]] static HRESULT GetCoreBehavior(const QORPLMTypeH& type, QORPLMCoreBehavior::Mask& behavior);
    [[nodiscard]] static HRESULT IsMatchingCoreBehavior(const QORPLMTypeH& type, QORPLMCoreBehavior::Mask mask);
    /// An entity or a relationship.
    [[nodiscard]] static HRESULT IsERType(const QORPLMTypeH& type);
    [[nodiscard]] static HRESULT IsStructuredConnection(const QORPLMTypeH& type);
    [[nodiscard]] static HRESULT GetPackageName(const QORPLMTypeH& type, QORUnicodeString& name);
};

class QORPLMTypeProtectedSpecificModelers {
public:
    [[nodiscard]] static HRESULT IsPrivateRepresentation(const QORPLMTypeH& type);
};
