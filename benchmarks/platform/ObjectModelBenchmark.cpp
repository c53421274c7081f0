#include "support/Figures.h"
#include "varnholt/platform/object/QORObject.h"
#include "varnholt/platform/object/Registration.h"

#include <string>

using namespace varnholt::bench;

namespace {

class IMeasured : public QORBaseUnknown {
    QOR_INTERFACE(IMeasured, QORBaseUnknown);
};

class MeasuredExtension : public IMeasured {
    QOR_CLASS(MeasuredExtension, IMeasured);
};
QOR_DEFINE_EXTENSION(MeasuredExtension, "MeasuredType0", QORExtensionKind::Data);
QOR_ANSWERS(MeasuredExtension, IMeasured);

/// The units of one query, with its release, that an existing extension answers while `typeCount` types are defined.
double QueryUnits(int typeCount)
{
    constexpr int kQueries = 1'000'000;
    for (int i = 1; i < typeCount; ++i)
        QORObject::DefType("MeasuredType" + std::to_string(i), "MeasuredType" + std::to_string(i / 2));
    const auto object = QORMakeRef<QORObject>("MeasuredType" + std::to_string(typeCount - 1));
    Require(bool(QORHandle<IMeasured>(object)), "the extension answers");

    const double seconds = Seconds([&] {
        const std::size_t heap = HeapBytes();
        for (int i = 0; i < kQueries; ++i)
            benchmark::DoNotOptimize(QORHandle<IMeasured>(object));
        Require(HeapBytes() == heap, "a query keeps no memory");
    });
    return Units(seconds / kQueries);
}

}  // namespace

QOR_FIGURE(query_units_10_types, 0.2)
{
    return QueryUnits(10);
}

QOR_FIGURE(query_units_1000_types, 0.2)
{
    return QueryUnits(1000);
}
