#include "varnholt/platform/object/QORBaseUnknown.h"

#include "varnholt/platform/object/Dictionary.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

// The count of an object whose destructor runs: far from zero, so that a handle made meanwhile deletes nothing.
constexpr std::uint32_t kCountWhileDying = 1U << 30;

}  // namespace

struct QORBaseUnknown::Attachments {
    struct Part {
        const QORMetaClass* key;
        QORBaseUnknown* object;
    };

    /// The extensions and ties, oldest first. Most objects have up to three, which are kept in place, so that they
    /// need no array of their own to make and free. More go to an array.
    class Parts {
    public:
        Parts() = default;
        Parts(const Parts&) = delete;
        Parts& operator=(const Parts&) = delete;
        ~Parts()
        {
            if (m_capacity)
                std::allocator<Part>().deallocate(m_array, m_capacity);
        }

        /// As many as the count can hold.
        static constexpr std::size_t kMostParts = UINT16_MAX;

        bool empty() const { return m_count == 0; }
        std::size_t size() const { return m_count; }
        const Part* begin() const { return m_capacity ? m_array : m_inPlace; }
        const Part* end() const { return begin() + m_count; }
        const Part& operator[](std::size_t position) const { return begin()[position]; }
        const Part& back() const { return begin()[m_count - 1]; }
        void pop_back() { --m_count; }

        void push_back(const Part& part)
        {
            if (!m_capacity && m_count < kInPlace)
                m_inPlace[m_count] = part;
            else if (m_count < m_capacity)
                m_array[m_count] = part;
            else
                Grow(part);
            ++m_count;
        }

        /// Kept beside the list, where it leaves room for them: the octets that follow the block for parts to be made
        /// in, and those that the parts made so far take, in that room or apart.
        std::uint16_t room = 0;
        std::uint16_t taken = 0;

    private:
        static constexpr std::uint16_t kInPlace = 3;

        /// Moves the parts to a larger array, with `part` after them. The count is of 16 bits: the last array holds
        /// as many as it can count, and the caller keeps no more.
        [[gnu::noinline]] void Grow(const Part& part)
        {
            const auto capacity = static_cast<std::uint16_t>(
                std::min<std::uint32_t>(2U * (m_capacity ? m_capacity : kInPlace), UINT16_MAX));
            Part* const array = std::allocator<Part>().allocate(capacity);
            std::uninitialized_copy(begin(), end(), array);
            if (m_capacity)
                std::allocator<Part>().deallocate(m_array, m_capacity);
            m_array = array;
            m_capacity = capacity;
            m_array[m_count] = part;
        }

        union {
            Part m_inPlace[kInPlace];  ///< While there is no array.
            Part* m_array;
        };
        std::uint16_t m_count = 0;
        std::uint16_t m_capacity = 0;  ///< 0 while the parts are in place.
    };

    /// The octets that follow the block, where parts are made while they fit.
    struct Room {
        std::size_t octets;
    };

    static void* operator new(std::size_t size, Room room) { return ::operator new(RoundUp(size) + room.octets); }
    static void operator delete(void* block, Room) { ::operator delete(block); }
    static void operator delete(void* block) { ::operator delete(block); }

    explicit Attachments(Room room) { parts.room = static_cast<std::uint16_t>(room.octets); }

    /// A place in the room for the next part, or null when it does not fit.
    void* Place(const QORPartMaker& maker)
    {
        if (maker.alignment > kAlignment || parts.taken + RoundUp(maker.size) > parts.room)
            return nullptr;
        return RoomStart() + parts.taken;
    }

    /// Counts the part just made, wherever it is, and teaches `owner` how much room its objects' parts take.
    void Keep(const QORPartMaker& maker, const QORMetaClass* owner)
    {
        parts.taken = static_cast<std::uint16_t>(std::min<std::size_t>(parts.taken + RoundUp(maker.size), UINT16_MAX));
        if (owner)
            owner->NotePartsRoom(parts.taken);
    }

    /// Destroys a part, which this block's room may hold.
    void Destroy(QORBaseUnknown* part)
    {
        const auto* const address = reinterpret_cast<const std::byte*>(part);
        if (address >= RoomStart() && address < RoomStart() + parts.room)
            part->~QORBaseUnknown();
        else
            delete part;
    }

    Parts parts;
    std::shared_ptr<void> lifetime;  ///< What weak references watch.

private:
    /// That of the parts made in the room; others are made apart.
    static constexpr std::size_t kAlignment = alignof(void*);
    static constexpr std::size_t RoundUp(std::size_t size) { return (size + kAlignment - 1) / kAlignment * kAlignment; }

    std::byte* RoomStart() { return reinterpret_cast<std::byte*>(this) + RoundUp(sizeof(Attachments)); }
};

namespace {

/// The most room that a component's parts are given with their list: enough for a dozen ties.
constexpr std::size_t kMostPartsRoom = 512;

}  // namespace

QORBaseUnknown::QORBaseUnknown() = default;

QORBaseUnknown::QORBaseUnknown(const QORBaseUnknown&) {}

QORBaseUnknown::~QORBaseUnknown()
{
    if (!m_attachments)
        return;
    m_count = kCountWhileDying;
    m_attachments->lifetime.reset();
    // Newest first: a later extension may use an earlier one.
    while (!m_attachments->parts.empty()) {
        QORBaseUnknown* const part = m_attachments->parts.back().object;
        m_attachments->parts.pop_back();
        m_attachments->Destroy(part);
    }
}

QORBaseUnknown::Attachments& QORBaseUnknown::GetAttachments()
{
    if (!m_attachments)
        m_attachments.reset(new (Attachments::Room{0}) Attachments(Attachments::Room{0}));
    return *m_attachments;
}

HRESULT QORBaseUnknown::QueryInterface(const IID& interfaceId, void** answer)
{
    if (!answer)
        return E_POINTER;
    if (m_implementation && SUCCEEDED(m_implementation->QueryInterface(interfaceId, answer)))
        return S_OK;

    // A tie or an extension gets here for what its component does not answer, and has only its own bases to offer.
    const QORMetaClass& compiled = *GetCompiledClass();
    QORBaseUnknown* found = nullptr;
    if (m_implementation)
        found = compiled.IsAKindOf(QueryMetaObject(interfaceId)) ? this : nullptr;
    else if (const QORAnswerFunction function = varnholt::Dictionary::Find(*GetMetaObject(), compiled, interfaceId))
        found = function(*this);

    *answer = QORAddRefed(found);
    return found ? S_OK : E_NOINTERFACE;
}

QORBaseUnknown* QORBaseUnknown::QueryInterface(const char* interfaceName)
{
    if (!interfaceName)
        return nullptr;
    // Mostly one name is asked many times in a row. A class, once defined, stays so under its name, so the last one
    // found serves until another name comes, and spares the dictionary's lock.
    thread_local const QORMetaClass* last = nullptr;
    const QORMetaClass* meta = last && std::strcmp(last->IsA(), interfaceName) == 0 ? last : nullptr;
    if (!meta && (meta = QueryMetaObject(interfaceName)))
        last = meta;
    void* answer = nullptr;
    if (meta)
        static_cast<void>(QueryInterface(meta->GetClassId(), &answer));  // none leaves the answer null
    return static_cast<QORBaseUnknown*>(answer);
}

std::uint32_t QORBaseUnknown::AddRef()
{
    return m_implementation ? m_implementation->AddRef() : m_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint32_t QORBaseUnknown::Release()
{
    if (m_implementation)
        return m_implementation->Release();
    // The last release is apart, so that the others keep nothing on the stack.
    const std::uint32_t count = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) [[unlikely]]
        return Die();
    return count;
}

std::uint32_t QORBaseUnknown::Die()
{
    m_count = kCountWhileDying;
    if (m_attachments)
        m_attachments->lifetime.reset();
    delete this;
    return 0;
}

HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned*)
{
    return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetTypeInfo(unsigned, QORBaseUnknown**)
{
    return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetIDsOfNames(const char* const*, unsigned, std::int32_t*)
{
    return E_NOTIMPL;
}

HRESULT QORBaseUnknown::Invoke(std::int32_t, void*, void*)
{
    return E_NOTIMPL;
}

const QORMetaClass* QORBaseUnknown::GetMetaObject() const
{
    return GetCompiledClass();
}

const char* QORBaseUnknown::IsA() const
{
    return GetMetaObject()->IsA();
}

bool QORBaseUnknown::IsAKindOf(std::string_view name) const
{
    const QORMetaClass* type = GetMetaObject();
    const QORMetaClass* compiled = GetCompiledClass();
    return type->IsAKindOf(name) || (compiled != type && compiled->IsAKindOf(name));
}

QORBaseUnknown* QORBaseUnknown::GetImpl(QORImplLevel level) const
{
    if (m_implementation && level == QORImplLevel::Base)
        return m_implementation->GetImpl();
    return const_cast<QORBaseUnknown*>(this);
}

void QORBaseUnknown::SetImpl(QORBaseUnknown* implementation)
{
    m_implementation = implementation;
}

bool QORBaseUnknown::IsNull() const
{
    return m_implementation && m_implementation->IsNull();
}

bool QORBaseUnknown::IsEqual(const QORBaseUnknown* other) const
{
    return QORComCmp(this, other);
}

void QORBaseUnknown::ChangeComponentState(QORComponentState, QORComponentState, const void*) {}

void QORBaseUnknown::InvokeChangeComponentState(QORComponentState from, QORComponentState to, const void* context)
{
    QORBaseUnknown& component = *GetImpl();
    component.ChangeComponentState(from, to, context);
    // By position: an extension that is told may cause another to be made.
    for (std::size_t i = 0; component.m_attachments && i < component.m_attachments->parts.size(); ++i)
        component.m_attachments->parts[i].object->ChangeComponentState(from, to, context);
}

const QORMetaClass* QORBaseUnknown::GetCompiledClass() const
{
    return MetaObject();
}

QORMetaClass* QORBaseUnknown::MetaObject()
{
    static QORMetaClass* const meta =
        fct_RetrieveMetaObject(ClassName(), ClassId(), QORClassKind::Implementation, nullptr);
    return meta;
}

const IID& QORBaseUnknown::ClassId()
{
    return IID_IUnknown;
}

QORBaseUnknown* ToCreateBOA(QORBaseUnknown& object, const QORMetaClass* key, const QORPartMaker& maker)
{
    if (QORBaseUnknown* const made = QORFindBOA(object, key))
        return made;
    using Attachments = QORBaseUnknown::Attachments;
    const QORMetaClass* const owner = object.GetMetaObject();
    if (!object.m_attachments) {
        // The block that lists the parts has room for as many as the latest object of this kind had.
        const Attachments::Room room{owner ? std::min(owner->GetPartsRoom(), kMostPartsRoom) : 0};
        object.m_attachments.reset(new (room) Attachments(room));
    }
    Attachments& attachments = *object.m_attachments;
    if (attachments.parts.size() == Attachments::Parts::kMostParts)
        return nullptr;
    void* const place = attachments.Place(maker);
    QORBaseUnknown* const made = maker.make(place);
    try {
        attachments.parts.push_back({key, made});
    } catch (...) {
        // No room to keep it: the part goes again.
        attachments.Destroy(made);
        throw;
    }
    attachments.Keep(maker, owner);
    made->SetImpl(&object);
    return made;
}

QORBaseUnknown* QORFindBOA(const QORBaseUnknown& object, const QORMetaClass* key)
{
    if (!object.m_attachments)
        return nullptr;
    for (const auto& part : object.m_attachments->parts) {
        if (part.key == key)
            return part.object;
    }
    return nullptr;
}

bool QORComCmp(const QORBaseUnknown* a, const QORBaseUnknown* b)
{
    return a == b || QORImplOf(a) == QORImplOf(b);
}

QORBaseUnknown* QORImplOf(const QORBaseUnknown* object)
{
    return object ? object->GetImpl() : nullptr;
}

QORBaseUnknown_WR::QORBaseUnknown_WR(QORBaseUnknown* object)
{
    if (!object || object->GetImpl()->m_count >= kCountWhileDying)
        return;
    std::shared_ptr<void>& lifetime = object->GetImpl()->GetAttachments().lifetime;
    if (!lifetime)
        lifetime = std::make_shared<char>();
    m_object = std::shared_ptr<QORBaseUnknown>(lifetime, object);
}

QORBaseUnknown_var QORBaseUnknown_WR::Lock() const
{
    return m_object.lock().get();
}
