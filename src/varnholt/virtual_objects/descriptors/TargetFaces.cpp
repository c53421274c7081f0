#include "varnholt/virtual_objects/descriptors/TargetFaces.h"

#include "varnholt/platform/components/PLMIContextualLink.h"
#include "varnholt/platform/object/Dictionary.h"
#include "varnholt/platform/object/QORRef.h"
#include "varnholt/virtual_objects/descriptors/QORTyxVOSnapshot.h"
#include "varnholt/virtual_objects/paths/VirtualObjectInterfaces.h"

#include <cstdint>
#include <functional>
#include <typeinfo>
#include <unordered_map>

namespace varnholt {
namespace {

/// What decides the answers of an object: its C++ class, which gives its compiled class and its own code of
/// QueryInterface, and its late type, which gives the extensions.
struct ClassKey {
    const std::type_info* type;
    const QORMetaClass* lateType;

    bool operator==(const ClassKey&) const = default;
};

struct ClassKeyHash {
    std::size_t operator()(const ClassKey& key) const noexcept
    {
        return std::hash<const void*>()(key.type) ^ (std::hash<const void*>()(key.lateType) << 1);
    }
};

/// Whether the objects of the class may answer the interface. The dictionary holds every answer that a class gives
/// through it; the object itself is asked too, for a class whose own code answers some interface.
bool MayAnswer(QORBaseUnknown& object, const QORMetaClass& lateType, const IID& interfaceId)
{
    if (Dictionary::Find(lateType, *object.GetCompiledClass(), interfaceId))
        return true;
    void* answer = nullptr;
    const HRESULT result = object.QueryInterface(interfaceId, &answer);
    const QORRef<QORBaseUnknown> answered = QORRef<QORBaseUnknown>::Adopt(static_cast<QORBaseUnknown*>(answer));
    return SUCCEEDED(result) && answered;
}

TargetFaces Probe(QORBaseUnknown& object, const QORMetaClass& lateType)
{
    return {.voLifeCycle = MayAnswer(object, lateType, QORITyxVOLifeCycle::ClassId()),
            .virtualObject = MayAnswer(object, lateType, QORITyxVirtualObject::ClassId()),
            .contextualLink = MayAnswer(object, lateType, PLMIContextualLink::ClassId()),
            .snapshot = dynamic_cast<QORTyxVOSnapshot*>(&object) || dynamic_cast<QORTyxCtxSnapshot*>(&object)};
}

/// Each thread keeps its own answers, so that asking takes no lock. Targets mostly come in runs of one class, so the
/// last answer is tried first.
struct KeptFaces {
    std::uint64_t generation = 0;
    std::unordered_map<ClassKey, TargetFaces, ClassKeyHash> faces;
};

struct LastFaces {
    ClassKey key{nullptr, nullptr};
    std::uint64_t generation = 0;
    TargetFaces faces;
};

/// Out of line: the answers are mostly found in the last one.
[[gnu::noinline]] TargetFaces Keep(QORBaseUnknown& object, const ClassKey& key, std::uint64_t generation)
{
    thread_local KeptFaces kept;
    if (generation != kept.generation) {
        kept.faces.clear();
        kept.generation = generation;
    }
    const auto [found, isNew] = kept.faces.try_emplace(key);
    if (isNew)
        found->second = Probe(object, *key.lateType);
    return found->second;
}

/// Out of line, so that the thread's storage is looked up once a call.
[[gnu::noinline]] LastFaces& LastFacesOfThread()
{
    thread_local constinit LastFaces last;
    return last;
}

}  // namespace

TargetFaces TargetFaces::Of(const QORBaseUnknown& given)
{
    QORBaseUnknown& object = *given.GetImpl();
    if (&object != &given)
        return {};

    const ClassKey key{&typeid(object), object.GetMetaObject()};
    // Read before any query, so that an answer found while the dictionary changes is not kept past the change.
    const std::uint64_t generation = Dictionary::Generation();
    LastFaces& kept = LastFacesOfThread();
    if (key != kept.key || generation != kept.generation)
        kept = {key, generation, Keep(object, key, generation)};
    return kept.faces;
}

}  // namespace varnholt
