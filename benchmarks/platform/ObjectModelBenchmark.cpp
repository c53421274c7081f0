#include "support/Figures.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

using namespace varnholt::bench;

namespace {

// Counts every allocation of the program, so that a query that takes memory and gives it back is seen too.
constinit std::atomic<std::size_t> allocations = 0;

}  // namespace

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

class IMeasured : public QORBaseUnknown {
    QOR_INTERFACE(IMeasured, QORBaseUnknown);
};

class MeasuredExtension : public IMeasured {
    QOR_CLASS(MeasuredExtension, IMeasured);
};
QOR_DEFINE_EXTENSION(MeasuredExtension, "MeasuredType0", QORExtensionKind::Data);
QOR_ANSWERS(MeasuredExtension, IMeasured);

/// A class that answers the interface itself.
class MeasuredClass : public IMeasured {
    QOR_CLASS(MeasuredClass, IMeasured);
};
QOR_ANSWERS(MeasuredClass, IMeasured);

/// Defines types up to `typeCount`, each under the one of half its number, so that the last is ten levels deep.
void DefineTypes(int typeCount)
{
    for (int i = 1; i < typeCount; ++i)
        QORObject::DefType("MeasuredType" + std::to_string(i), "MeasuredType" + std::to_string(i / 2));
}

/// The units of one query of `object` for the interface, with its release.
double QueryUnits(const QORBaseUnknown_var& object)
{
    constexpr int kQueries = 1'000'000;
    Require(bool(QORHandle<IMeasured>(object)), "the object answers");

    const double seconds = Seconds([&] {
        const std::size_t before = allocations.load(std::memory_order_relaxed);
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(QORHandle<IMeasured>(object));
        Require(allocations.load(std::memory_order_relaxed) == before, "a query allocates nothing");
    });
    return Units(seconds / kQueries);
}

/// An existing extension answers, for an object of the deepest of `typeCount` types.
double ExtensionQueryUnits(int typeCount)
{
    DefineTypes(typeCount);
    return QueryUnits(QORMakeRef<QORObject>("MeasuredType" + std::to_string(typeCount - 1)));
}

/// The object answers itself, while `typeCount` types are defined.
double ClassQueryUnits(int typeCount)
{
    DefineTypes(typeCount);
    return QueryUnits(QORMakeRef<MeasuredClass>());
}

}  // namespace

// The types are defined for good, so the figures with few of them come first.
QOR_FIGURE(query_units_extension_10_types, 0.2)
{
    return ExtensionQueryUnits(10);
}

QOR_FIGURE(query_units_class_10_types, 0.2)
{
    return ClassQueryUnits(10);
}

QOR_FIGURE(query_units_extension_1000_types, 0.2)
{
    return ExtensionQueryUnits(1000);
}

QOR_FIGURE(query_units_class_1000_types, 0.2)
{
    return ClassQueryUnits(1000);
}
