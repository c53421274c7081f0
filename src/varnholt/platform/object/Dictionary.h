#pragma once

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/QORMetaClass.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace varnholt {

/// Every description and every row of the process. Only the object model, and what keeps answers about whole classes,
/// use it directly: classes enter it through Registration.h and are found through QueryInterface.
///
/// A name may be mentioned before it is defined, so the order in which libraries and sources register is of no
/// consequence. Queries take no lock: each reads a table that is built once for a type and replaced when a row arrives.
class Dictionary {
public:
    using CreationFunction = QORBaseUnknown* (*)();

    static Dictionary& Instance();

    /// What answers an interface for an object of late type `type` and C++ class `compiled`, or null.
    static QORAnswerFunction Find(const QORMetaClass& type, const QORMetaClass& compiled, const IID& interfaceId);
    /// Goes up whenever the answer to some query may have changed: what is kept of earlier answers holds as long as
    /// this stays the same.
    static std::uint64_t Generation();

    QORMetaClass* DefineClass(std::string_view name, const IID& id, QORClassKind kind, const QORMetaClass* base);
    /// Leaves a name that is already defined as it is, and refuses a type that would be its own ancestor.
    const QORMetaClass* DefineLateType(std::string_view name, std::string_view parent);
    /// Undoes DefineLateType: the name is only mentioned again. A class or an undefined name is left as it is.
    void ForgetLateType(std::string_view name);
    /// The description of a name, defined or not.
    const QORMetaClass* Mention(std::string_view name);

    void MakeExtension(QORMetaClass& extension, QORClassKind kind, QORAnswerFunction answerItself);
    void Extend(QORMetaClass& extension, std::string_view lateType);
    void AddRow(QORMetaClass& implementer, QORMetaClass& answered, QORAnswerFunction answer);
    void AddCreationFunction(std::string_view name, CreationFunction function);

    QORMetaClass* FindDefined(std::string_view name);
    QORMetaClass* FindDefined(const IID& id);
    const QORMetaClass* FindMentioned(std::string_view name);
    CreationFunction FindCreationFunction(std::string_view name);
    std::vector<std::string> ListImplementers(const QORMetaClass* answered);
    /// The C++ class of the objects of a type: the type itself or its nearest ancestor that is one.
    static const QORMetaClass& CompiledClassOf(const QORMetaClass& type);

    /// Frees the query tables that newer ones have replaced. No other thread may be querying.
    void FreeSupersededTables();

private:
    friend Dictionary* NeverFreed<Dictionary>();

    Dictionary();
    ~Dictionary();

    QORMetaClass& Entry(std::string_view name);
    QORMetaClass& NewEntry(std::string_view name);
    const QueryTable& BuildTable(const QORMetaClass& type, const QORMetaClass& compiled);

    std::mutex m_mutex;
    std::vector<std::unique_ptr<QORMetaClass>> m_entries;
    std::unordered_map<std::string_view, QORMetaClass*> m_byName;
    std::unordered_map<IID, QORMetaClass*> m_byId;
    std::unordered_map<const QORMetaClass*, CreationFunction> m_creationFunctions;
    std::vector<std::unique_ptr<QueryTable>> m_tables;
};

}  // namespace varnholt
