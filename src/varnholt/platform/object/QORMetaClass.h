#pragma once

#include "varnholt/platform/object/Guid.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QORBaseUnknown;

namespace varnholt {
class Dictionary;
struct QueryTable;
}  // namespace varnholt

enum class QORClassKind { Implementation = 1, DataExtension = 2, CodeExtension = 3, CacheExtension = 4, Interface = 8 };

/// Gives the part of `object` that answers one interface, making it when needed. It adds no reference.
using QORAnswerFunction = QORBaseUnknown* (*)(QORBaseUnknown& object);

/// The description of a class, an interface or a late type (a type that exists only by name). There is one for each
/// name; it is made at the first need and lives as long as the process.
class QORMetaClass {
public:
    QORMetaClass(const QORMetaClass&) = delete;
    QORMetaClass& operator=(const QORMetaClass&) = delete;

    const char* IsA() const { return m_name.c_str(); }
    const IID& GetClassId() const { return m_id; }
    QORClassKind GetKind() const { return m_kind; }
    bool IsExtension() const { return m_kind != QORClassKind::Implementation && m_kind != QORClassKind::Interface; }

    /// The base class or parent type; null for the root and for a late type that nobody has defined.
    const QORMetaClass* GetParent() const { return m_parent; }
    bool IsAKindOf(std::string_view name) const;
    bool IsAKindOf(const QORMetaClass* other) const;

    /// Whether objects of this class or late type answer the interface.
    bool Answers(const IID& interfaceId) const;

    /// Makes this extension class extend one more late type, which need not be defined yet.
    void SetExtensionOf(std::string_view lateType);

    const char* GetFWname() const { return m_framework.c_str(); }
    void SetFWname(std::string_view framework) { m_framework = framework; }

    /// The mark of a class that comes from outside the suite, which some managers refuse.
    bool IsExternal() const { return m_external; }
    void SetExternal(bool external) { m_external = external; }

    /// The room, in octets, that the extensions and ties of the latest object of this class or late type to make one
    /// took: the next object's are given that much in the block that holds their list, so that they need no block of
    /// their own.
    std::size_t GetPartsRoom() const { return m_partsRoom.load(std::memory_order_relaxed); }
    void NotePartsRoom(std::size_t room) const;

    /// The classes that were registered for an interface, in that order. An extension stands for its late types.
    static std::vector<std::string> ListOfSupportedClass(std::string_view interfaceName);
    static std::vector<std::string> ListOfSupportingClasses(const IID& interfaceId);

private:
    friend class varnholt::Dictionary;

    struct Row {
        const QORMetaClass* answered;
        QORAnswerFunction answer;
    };

    explicit QORMetaClass(std::string_view name);

    std::string m_name;
    IID m_id;
    QORClassKind m_kind = QORClassKind::Implementation;
    const QORMetaClass* m_parent = nullptr;
    std::string m_framework = "Varnholt";
    bool m_defined = false;   ///< False while the name has only been mentioned.
    bool m_compiled = false;  ///< A C++ class, as opposed to a late type.
    bool m_external = false;

    std::vector<Row> m_rows;
    std::vector<const QORMetaClass*> m_extensions;
    std::vector<const QORMetaClass*> m_extendedTypes;
    std::vector<const QORMetaClass*> m_implementers;
    mutable std::atomic<const varnholt::QueryTable*> m_tables = nullptr;
    mutable std::atomic<std::uint32_t> m_partsRoom = 0;
};

/// Makes the description of a C++ class. QOR_CLASS and QOR_INTERFACE call it, once for each class.
QORMetaClass* fct_RetrieveMetaObject(std::string_view name, const IID& id, QORClassKind kind, const QORMetaClass* base);

/// The description of a class, interface or defined late type; null when there is none.
QORMetaClass* fct_FindMetaObject(std::string_view name);
QORMetaClass* QueryMetaObject(std::string_view name);
QORMetaClass* QueryMetaObject(const IID& id);

/// The name of the interface with this identifier, or null.
const char* QueryDicoIIDNameByIID(const IID& id);
