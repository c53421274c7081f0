/*
 * Keeps one tree of types for the process, as a map from type to node, and answers questions by
 * finding a node and following its parent pointers. The core types and a few built-in ones below
 * them are made when the tree is first asked for, and DefinePLMType adds more. Value reads share
 * one helper that resets the output for an unknown type, while predicates turn a missing node into
 * a no.
 */
#include "varnholt/platform/identifiers/QORPLMTypeDescriptor.h"

#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/object/NeverFreed.h"

#include <unordered_map>

namespace {

struct TypeNode {
    varnholt::PLMTypeDefinition definition;
    // Points into the map of the tree. An unordered_map keeps its elements in place when it grows,
    // so the pointer holds as long as no node is erased. Null for a core type and for an extension
    // without a parent.
    const TypeNode* parent = nullptr;
    // Copied from the parent when the type is defined, so reading it needs no walk up the tree.
    QORPLMCoreBehavior::Mask behavior = 0;
};

struct CoreType {
    const char* name;
    QORPLMCoreBehavior::Mask behavior;
    /// The type given to a stored identifier whose own type is lost.
    const char* notMigrated;
};

constexpr CoreType kCoreTypes[] = {
    {PLMType_CoreReference, QORPLMCoreBehavior::Reference, "NotMigratedReference"},
    {PLMType_CoreRepReference, QORPLMCoreBehavior::RepReference, "NotMigratedRepReference"},
    {PLMType_CoreEntity, QORPLMCoreBehavior::Entity, nullptr},
    {PLMType_CoreRelationship, QORPLMCoreBehavior::Relationship, nullptr},
    {PLMType_CoreInstance, QORPLMCoreBehavior::Instance, "NotMigratedInstance"},
    {PLMType_CoreRepInstance, QORPLMCoreBehavior::RepInstance, "NotMigratedRepInstance"},
    {PLMType_CoreConnection, QORPLMCoreBehavior::Connection, "NotMigratedConnection"},
    {PLMType_CorePort, QORPLMCoreBehavior::Port, "NotMigratedPort"},
};

class TypeTree {
public:
    static TypeTree& Get()
    {
        static TypeTree* const tree = varnholt::NeverFreed<TypeTree>();  // components outlive the static objects
        return *tree;
    }

    const TypeNode* Find(const QORPLMTypeH& type) const
    {
        const auto found = m_nodes.find(type);
        return found == m_nodes.end() ? nullptr : &found->second;
    }

    // Takes the definition by value, because the gaps are filled from the parent in this copy.
    [[nodiscard]] HRESULT Define(varnholt::PLMTypeDefinition definition)
    {
        // Only the parent is compared. Defining a known name again with another modeler still
        // gives S_FALSE and changes nothing.
        if (const TypeNode* known = Find(definition.name))
            return known->definition.parent == definition.parent ? S_FALSE : E_INVALIDARG;

        const TypeNode* const parent = Find(definition.parent);
        // A missing parent is accepted only for an extension that names none; an extension that
        // names an unknown parent is refused.
        if (definition.name.IsNull() || (!parent && !(definition.extension && definition.parent.IsNull())))
            return E_INVALIDARG;

        if (parent) {
            // Modeler and package are filled separately: NotMigratedPort keeps its modeler
            // NotMigrated but takes the package PLMCore from PLMCorePort.
            if (definition.modeler.IsNull())
                definition.modeler = parent->definition.modeler;
            if (definition.package.IsNull())
                definition.package = parent->definition.package;
            // Below a parent the caller's own flag does not count: an extension asked for under
            // PLMCoreReference is stored as an ordinary type.
            definition.extension = parent->definition.extension;
            // Any level may switch this on, but no type below can switch it off again.
            definition.structuredConnection |= parent->definition.structuredConnection;
        }
        m_nodes[definition.name] = {definition, parent, parent ? parent->behavior : 0};
        return S_OK;
    }

private:
    // Lets NeverFreed reach the private constructor.
    friend TypeTree* varnholt::NeverFreed<TypeTree>();

    // Calls Define on itself and not through DefinePLMType, since Get is still initialising its
    // static while this runs.
    TypeTree()
    {
        for (const CoreType& core : kCoreTypes) {
            // Put straight into the map, because Define refuses a type that has neither a parent
            // nor the extension flag.
            m_nodes[core.name] = {
                {.name = core.name, .modeler = "PLMCore", .package = "PLMCore"}, nullptr, core.behavior};
            // The built-in types are new names under the core types just made.
            if (core.notMigrated)
                static_cast<void>(Define({.name = core.notMigrated, .parent = core.name, .modeler = "NotMigrated"}));
        }
        // Follows the loop because its parent must already be in the map; modeler and package come
        // from there.
        static_cast<void>(Define({.name = PLMType_PrivateRepReference, .parent = PLMType_CoreRepReference}));
    }

    std::unordered_map<QORPLMTypeH, TypeNode> m_nodes;
};

const TypeNode* Find(const QORPLMTypeH& type)
{
    return TypeTree::Get().Find(type);
}

template <class Value, class Reader>
[[nodiscard]] HRESULT Read(const QORPLMTypeH& type, Value& value, Reader reader)
{
    const TypeNode* const node = Find(type);
    // An unknown type overwrites the value too, so the caller does not keep an old answer. The
    // conversion lets a reader return a name where a QORPLMTypeH is wanted.
    value = node ? Value(reader(*node)) : Value();
    return node ? S_OK : E_INVALIDARG;
}

}  // namespace

HRESULT varnholt::DefinePLMType(const PLMTypeDefinition& definition)
{
    return TypeTree::Get().Define(definition);
}

QORPLMTypeH::QORPLMTypeH(const QORPLMID& identifier)
    : QORPLMTypeH(identifier.GetType())
{
}

QORPLMTypeH::QORPLMTypeH(const QORPLMID_Simple& identifier)
    : QORPLMTypeH(identifier.GetType())
{
}

bool QORPLMTypeH::IsValid() const
{
    return Find(*this);
}

bool QORPLMTypeH::IsExtension() const
{
    const TypeNode* const node = Find(*this);
    return node && node->definition.extension;
}

HRESULT QORPLMTypeDescriptor::GetTypeName(const QORPLMTypeH& type, QORUnicodeString& name)
{
    return Read(type, name, [](const TypeNode& node) { return node.definition.name; });
}

HRESULT QORPLMTypeDescriptor::GetModelerName(const QORPLMTypeH& type, QORUnicodeString& name)
{
    return Read(type, name, [](const TypeNode& node) { return node.definition.modeler; });
}

HRESULT QORPLMTypeDescriptor::IsKindOf(const QORPLMTypeH& type, const QORPLMTypeH& ancestor)
{
    const TypeNode* node = Find(type);
    // Starts at the type itself, and runs off the top to null when the ancestor is not met. Names
    // are compared, so an undefined ancestor simply gives no.
    while (node && node->definition.name != ancestor.GetName())
        node = node->parent;
    return YesOrNo(node);
}

HRESULT QORPLMTypeDescriptor::GetModelerType(const QORPLMTypeH& type, QORPLMTypeH& modelerType)
{
    return Read(type, modelerType, [](const TypeNode& start) {
        const TypeNode* node = &start;
        // Climbs past each customised level: two customised types, one under the other below
        // PLMCorePort, both give PLMCorePort. A type without a parent is the answer even when it
        // is customised.
        while (node->definition.customized && node->parent)
            node = node->parent;
        return node->definition.name;
    });
}

HRESULT QORPLMTypeDescriptor::GetBrevType(const QORPLMTypeH& type, QORPLMTypeH& baseType)
{
    return GetModelerType(type, baseType);
}

HRESULT QORPLMTypeDescriptor::IsBrevType(const QORPLMTypeH& type)
{
    const TypeNode* const node = Find(type);
    return YesOrNo(node && !node->definition.customized);
}

HRESULT QORPLMTypeDescriptor::GetCoreType(const QORPLMTypeH& type, QORPLMTypeH& coreType)
{
    return Read(type, coreType, [](const TypeNode& start) {
        const TypeNode* node = &start;
        // An extension without a parent is its own top, so types below it give that extension and
        // not one of the core types.
        while (node->parent)
            node = node->parent;
        return node->definition.name;
    });
}

HRESULT QORPLMTypeProtectedDescriptor::GetCoreBehavior(const QORPLMTypeH& type, QORPLMCoreBehavior::Mask& behavior)
{
    return Read(type, behavior, [](const TypeNode& node) { return node.behavior; });
}

HRESULT QORPLMTypeProtectedDescriptor::IsMatchingCoreBehavior(const QORPLMTypeH& type, QORPLMCoreBehavior::Mask mask)
{
    const TypeNode* const node = Find(type);
    // One shared bit is enough, which lets IsERType ask for two behaviours in one mask. A mask of
    // 0 matches nothing.
    return YesOrNo(node && (node->behavior & mask));
}

HRESULT QORPLMTypeProtectedDescriptor::IsERType(const QORPLMTypeH& type)
{
    return IsMatchingCoreBehavior(type, QORPLMCoreBehavior::Entity | QORPLMCoreBehavior::Relationship);
}

HRESULT QORPLMTypeProtectedDescriptor::IsStructuredConnection(const QORPLMTypeH& type)
{
    const TypeNode* const node = Find(type);
    return YesOrNo(node && node->definition.structuredConnection);
}

HRESULT QORPLMTypeProtectedDescriptor::GetPackageName(const QORPLMTypeH& type, QORUnicodeString& name)
{
    return Read(type, name, [](const TypeNode& node) { return node.definition.package; });
}

HRESULT QORPLMTypeProtectedSpecificModelers::IsPrivateRepresentation(const QORPLMTypeH& type)
{
    // Goes by the tree and not by the behaviour mask, which the private type shares with its
    // parent PLMCoreRepReference.
    return QORPLMTypeDescriptor::IsKindOf(type, PLMType_PrivateRepReference);
}
