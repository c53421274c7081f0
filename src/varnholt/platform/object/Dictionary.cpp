/*
 * Keeps the descriptions of classes and late types behind one mutex, and answers interface queries
 * from flattened tables that are read without it. Changes to parents, rows or extensions raise a
 * global counter, and a table serves only while its own number equals that counter. The first
 * query after a change builds a new table at the head of the type's list. Replaced tables stay
 * allocated until FreeSupersededTables, because another thread may still be reading one.
 */
#include "varnholt/platform/object/Dictionary.h"

#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

#include <algorithm>
#include <bit>
#include <ranges>

namespace varnholt {

/// All that the objects of one late type and C++ class answer, inheritance flattened, in an open-addressed table.
struct QueryTable {
    struct Slot {
        IID id;
        QORAnswerFunction answer = nullptr;
    };

    /// The position of the identifier, or of the free slot where it would go.
    std::size_t Position(const IID& id) const
    {
        const std::size_t mask = slots.size() - 1;
        // Linear probing needs a size that is a power of two and at least one free slot, or the
        // search for an absent identifier would never end. With 16 slots the mask is 15, and a
        // search that passes position 15 goes on at 0.
        std::size_t position = std::hash<IID>()(id) & mask;
        while (slots[position].answer && slots[position].id != id)
            position = (position + 1) & mask;
        return position;
    }

    std::uint64_t generation;
    const QORMetaClass* compiled;
    const QueryTable* next;  ///< The table of the same late type and generation for another C++ class.
    std::vector<Slot> slots;
};

namespace {

/// Goes up whenever the answer to some query may have changed.
constinit std::atomic<std::uint64_t> generation = 0;

QORBaseUnknown* AnswerItself(QORBaseUnknown& object)
{
    return &object;
}

}  // namespace

// Defined here, where QueryTable is complete, as destroying m_tables requires.
Dictionary::Dictionary() = default;
Dictionary::~Dictionary() = default;

Dictionary& Dictionary::Instance()
{
    // Never destroyed: objects are still queried while statics are torn down.
    static Dictionary* const instance = varnholt::NeverFreed<Dictionary>();
    return *instance;
}

QORAnswerFunction Dictionary::Find(const QORMetaClass& type, const QORMetaClass& compiled, const IID& interfaceId)
{
    const QueryTable* table = type.m_tables.load(std::memory_order_acquire);
    // The tables of a list share one generation. Threads that miss together may each build one for
    // the same class; these answer alike.
    while (table && table->compiled != &compiled)
        table = table->next;
    if (!table || table->generation != generation.load(std::memory_order_relaxed))
        table = &Instance().BuildTable(type, compiled);
    return table->slots[table->Position(interfaceId)].answer;
}

std::uint64_t Dictionary::Generation()
{
    return generation.load(std::memory_order_acquire);
}

const QueryTable& Dictionary::BuildTable(const QORMetaClass& type, const QORMetaClass& compiled)
{
    const std::lock_guard lock(m_mutex);

    std::vector<QueryTable::Slot> answers;  // the first for an identifier wins
    const auto addRowsOf = [&](const QORMetaClass& implementer) {
        for (const QORMetaClass::Row& row : implementer.m_rows) {
            const QORMetaClass* answered = row.answered;
            // A row also answers for the interfaces that its own one derives from, up to the first
            // parent of another kind. A row for an extension answers that one identifier alone.
            do {
                answers.push_back({answered->m_id, row.answer});
                answered = answered->m_parent;
            } while (answered && answered->m_kind == QORClassKind::Interface && !row.answered->IsExtension());
        }
    };
    const auto addExtensionsOf = [&](const QORMetaClass& extended) {
        // Newest first: of two extensions that answer one identifier, the one added to this type
        // last wins.
        for (const QORMetaClass* extension : extended.m_extensions | std::views::reverse)
            addRowsOf(*extension);
    };

    // A late type brings extensions only: an object that merely bears the name of a class is not of that class.
    for (const QORMetaClass* level = &type; level && !compiled.IsAKindOf(level); level = level->m_parent)
        addExtensionsOf(*level);
    for (const QORMetaClass* level = &compiled; level; level = level->m_parent) {
        answers.push_back({level->m_id, AnswerItself});
        if (!level->IsExtension())
            addRowsOf(*level);
        addExtensionsOf(*level);
    }

    // The counter moves only under this mutex, so it holds still here. Older tables are left off
    // the new list, which keeps a list to one generation.
    const QueryTable* others = type.m_tables;
    if (others && others->generation != generation)
        others = nullptr;
    std::unique_ptr<QueryTable> made(new QueryTable{generation, &compiled, others});
    QueryTable& table = *m_tables.emplace_back(std::move(made));
    // At most half the slots are taken: 5 answers ask for 10 and get 16. Filling runs from last to
    // first, so that the earliest answer for an identifier overwrites the later ones.
    table.slots.resize(std::bit_ceil(2 * answers.size()));
    for (const QueryTable::Slot& answer : answers | std::views::reverse)
        table.slots[table.Position(answer.id)] = answer;
    // Published only when filled: the release pairs with the acquire in Find, so a reader that
    // sees the pointer sees the slots too.
    type.m_tables.store(&table, std::memory_order_release);
    return table;
}

void Dictionary::FreeSupersededTables()
{
    const std::lock_guard lock(m_mutex);
    const auto superseded = [](const auto& table) { return table && table->generation != generation; };
    if (std::ranges::none_of(m_tables, superseded))
        return;
    // The heads are cleared before their tables are freed. Clearing a head is enough, as the
    // tables behind it are of the same generation.
    for (const auto& entry : m_entries) {
        if (superseded(entry->m_tables.load()))
            entry->m_tables = nullptr;
    }
    std::erase_if(m_tables, superseded);
}

QORMetaClass& Dictionary::NewEntry(std::string_view name)
{
    QORMetaClass& entry = *m_entries.emplace_back(std::unique_ptr<QORMetaClass>(new QORMetaClass(name)));
    try {
        // The key views the entry's own name, as the characters of the argument may not outlive
        // the call.
        m_byName.emplace(entry.m_name, &entry);
    } catch (...) {
        // Without its name the entry could not be found again.
        m_entries.pop_back();
        throw;
    }
    return entry;
}

// Expects the caller to hold m_mutex. An unknown name gets an undefined entry, whose address stays
// valid while m_entries grows.
QORMetaClass& Dictionary::Entry(std::string_view name)
{
    if (const auto found = m_byName.find(name); found != m_byName.end())
        return *found->second;
    return NewEntry(name);
}

QORMetaClass* Dictionary::DefineClass(std::string_view name, const IID& id, QORClassKind kind, const QORMetaClass* base)
{
    const std::lock_guard lock(m_mutex);
    // A class has one description, whoever asks for it again; a name that was only mentioned becomes the class.
    QORMetaClass& meta = Entry(name);
    if (meta.m_compiled)
        return &meta;
    // Found by its identifier before it counts as described, so that it is described again should memory run out.
    m_byId.emplace(id, &meta);
    meta.m_id = id;
    meta.m_kind = kind;
    meta.m_parent = base;
    meta.m_defined = meta.m_compiled = true;
    ++generation;
    return &meta;
}

const QORMetaClass* Dictionary::DefineLateType(std::string_view name, std::string_view parent)
{
    const std::lock_guard lock(m_mutex);
    QORMetaClass& type = Entry(name);
    const QORMetaClass& parentType = Entry(parent);
    // If B already has the parent A, defining A under B would close a ring that walks up m_parent
    // never leave. A then stays undefined, and its entry is returned all the same.
    if (!type.m_defined && !parentType.IsAKindOf(&type)) {
        type.m_parent = &parentType;
        type.m_defined = true;
        ++generation;
    }
    return &type;
}

void Dictionary::ForgetLateType(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_byName.find(name);
    if (found == m_byName.end() || !found->second->m_defined || found->second->m_compiled)
        return;
    // The entry itself stays, since other types may point to it. With C under B under A,
    // forgetting B leaves C under B but cuts both off from A.
    found->second->m_parent = nullptr;
    found->second->m_defined = false;
    ++generation;
}

const QORMetaClass* Dictionary::Mention(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    return &Entry(name);
}

void Dictionary::MakeExtension(QORMetaClass& extension, QORClassKind kind, QORAnswerFunction answerItself)
{
    const std::lock_guard lock(m_mutex);
    extension.m_kind = kind;
    extension.m_rows.push_back({&extension, answerItself});
    ++generation;
}

void Dictionary::Extend(QORMetaClass& extension, std::string_view lateType)
{
    const std::lock_guard lock(m_mutex);
    QORMetaClass& type = Entry(lateType);
    if (std::ranges::find(type.m_extensions, &extension) != type.m_extensions.end())
        return;
    type.m_extensions.push_back(&extension);
    extension.m_extendedTypes.push_back(&type);
    ++generation;
}

void Dictionary::AddRow(QORMetaClass& implementer, QORMetaClass& answered, QORAnswerFunction answer)
{
    const std::lock_guard lock(m_mutex);
    implementer.m_rows.push_back({&answered, answer});
    answered.m_implementers.push_back(&implementer);
    ++generation;
}

void Dictionary::AddCreationFunction(std::string_view name, CreationFunction function)
{
    const std::lock_guard lock(m_mutex);
    // A later function replaces the earlier one. The counter stays as it is, because query tables
    // hold no creation functions.
    m_creationFunctions[&Entry(name)] = function;
}

const QORMetaClass* Dictionary::FindMentioned(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

QORMetaClass* Dictionary::FindDefined(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_byName.find(name);
    return found != m_byName.end() && found->second->m_defined ? found->second : nullptr;
}

QORMetaClass* Dictionary::FindDefined(const IID& id)
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? nullptr : found->second;
}

Dictionary::CreationFunction Dictionary::FindCreationFunction(std::string_view name)
{
    // FindMentioned locks the mutex itself, so it must run before the lock below. An unknown name
    // gives a null key, which is never stored.
    const QORMetaClass* entry = FindMentioned(name);
    const std::lock_guard lock(m_mutex);
    const auto found = m_creationFunctions.find(entry);
    return found == m_creationFunctions.end() ? nullptr : found->second;
}

std::vector<std::string> Dictionary::ListImplementers(const QORMetaClass* answered)
{
    std::vector<std::string> names;
    if (!answered)
        return names;

    const std::lock_guard lock(m_mutex);
    const auto add = [&](const QORMetaClass* type) {
        if (std::ranges::find(names, type->m_name) == names.end())
            names.push_back(type->m_name);
    };
    // Only rows that name this very interface count: a row for an interface derived from it does
    // not list its implementer here.
    for (const QORMetaClass* implementer : answered->m_implementers) {
        if (implementer->IsExtension())
            std::ranges::for_each(implementer->m_extendedTypes, add);
        else
            add(implementer);
    }
    return names;
}

const QORMetaClass& Dictionary::CompiledClassOf(const QORMetaClass& type)
{
    // A late type with no C++ class among its ancestors, such as one whose parent is only
    // mentioned, counts as a plain QORBaseUnknown.
    const QORMetaClass* level = &type;
    while (level && !level->m_compiled)
        level = level->m_parent;
    return level ? *level : *QORBaseUnknown::MetaObject();
}

}  // namespace varnholt
