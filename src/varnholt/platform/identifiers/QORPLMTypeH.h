#pragma once

#include "varnholt/platform/text/QORUnicodeString.h"

class QORComponentId;
class QORPLMID;
class QORPLMID_Simple;

// The types at the top of the tree.
inline constexpr const char* PLMType_CoreReference = "PLMCoreReference";
inline constexpr const char* PLMType_CoreRepReference = "PLMCoreRepReference";
inline constexpr const char* PLMType_CoreEntity = "PLMCoreEntity";
inline constexpr const char* PLMType_CoreRelationship = "PLMCoreRelationship";
inline constexpr const char* PLMType_CoreInstance = "PLMCoreInstance";
inline constexpr const char* PLMType_CoreRepInstance = "PLMCoreRepInstance";
inline constexpr const char* PLMType_CoreConnection = "PLMCoreConnection";
inline constexpr const char* PLMType_CorePort = "PLMCorePort";
/// A representation that belongs to one owner, without an instance in between.
inline constexpr const char* PLMType_PrivateRepReference = "PLMPrivateRepReference";

/// A type, by its name. The name of a type that is not defined is kept, but the handle is not valid.
/// `QORPLMTypeDescriptor` tells the rest.
class QORPLMTypeH {
public:
    QORPLMTypeH() = default;
    template <varnholt::TextLike Text>
    QORPLMTypeH(const Text& name)
        : m_name(varnholt::ViewOf(name))
    {
    }
    /// The type of the last element.
    explicit QORPLMTypeH(const QORComponentId& component);
    explicit QORPLMTypeH(const QORPLMID& identifier);
    explicit QORPLMTypeH(const QORPLMID_Simple& identifier);

    const QORUnicodeString& GetName() const { return m_name; }
    bool IsNull() const { return m_name.IsNull(); }
    bool IsValid() const;
    /// True for a type that is added to components of other types.
    bool IsExtension() const;

    /// 0 when equal, else the order of the names.
    int Compare(const QORPLMTypeH& other) const { return m_name.SortCompare(other.m_name); }
    bool operator==(const QORPLMTypeH& other) const { return m_name == other.m_name; }
    bool operator<(const QORPLMTypeH& other) const { return m_name < other.m_name; }

private:
    QORUnicodeString m_name;
};

template <>
struct std::hash<QORPLMTypeH> {
    std::size_t operator()(const QORPLMTypeH& type) const { return type.GetName().ComputeHashKey(); }
};
