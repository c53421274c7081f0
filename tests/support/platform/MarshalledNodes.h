/*
 * Sends small object graphs through the marshalling of the library and back, with a node that
 * holds two references and a leaf that holds one number. The node is written and read by an
 * extension, while the leaf stores and loads itself and its creator extension makes the empty
 * object. MarshalToBuffer gives the bytes of an object, and UnmarshalFromBuffer makes an object
 * from such bytes. What Unmarshal reads must keep the order in which Marshal writes: identity,
 * first, second, end.
 */
#pragma once

// Two marshallable classes. They register themselves, so one source of a program includes this.

#include "varnholt/platform/binary/Marshalling.h"
#include "varnholt/platform/object/Registration.h"

#include <cstdint>
#include <span>
#include <vector>

namespace varnholt::test {

/// Marshals through an extension that answers QORMarshallableCorba.
class Pair : public QORBaseUnknown {
    QOR_CLASS(Pair, QORBaseUnknown);

public:
    QORRef<QORBaseUnknown> first;
    QORRef<QORBaseUnknown> second;
};

/// Marshals through QORCreateCorba and QORSerialize.
class Leaf : public QORSerialize {
    QOR_CLASS(Leaf, QORSerialize);

public:
    explicit Leaf(std::int16_t number = 0)
        : value(number)
    {
    }
    HRESULT Store(QORMarshal& stream) override { return (stream << value).Failed() ? E_FAIL : S_OK; }
    HRESULT Load(QORMarshal& stream) override { return (stream >> value).Failed() ? E_FAIL : S_OK; }

    std::int16_t value;
};

class PairMarshaller : public QORMarshallableCorba {
    QOR_CLASS(PairMarshaller, QORMarshallableCorba);

public:
    HRESULT Marshal(int archive) override
    {
        Pair* pair = QORSysDynamicCast<Pair>(this);
        // The chain stops at the first call that fails, so the end is written only after both
        // references.
        if (QORMakeMarshalIdent(archive, "Pair", pair) && QORMarshalReference(pair->first.Get(), archive)
            && QORMarshalReference(pair->second.Get(), archive))
            QORMakeMarshalEnd(archive);
        return S_OK;
    }

    QORRef<QORBaseUnknown> Unmarshal(int archive, QORBaseUnknown*) override
    {
        int identity = 0;
        // An object that comes back here is the result as it is: neither references nor an end are
        // read for it.
        if (QORRef<QORBaseUnknown> known = QORCreateBegin(archive, identity, nullptr))
            return known;
        const auto pair = QORMakeRef<Pair>();
        if (!UnmarshalReference(archive, "Pair", pair->first) || !UnmarshalReference(archive, "Pair", pair->second))
            return nullptr;
        // Only now, so that no buffer can make a pair hold itself and leak.
        CreateUnmarshalIdent(archive, identity, pair.Get());
        // An end that does not read as 0 discards the pair, even though both references were read.
        return QORMakeUnmarshalEnd(archive) == 0 ? pair : nullptr;
    }
};
QOR_DEFINE_EXTENSION(PairMarshaller, "Pair", QORExtensionKind::Code);
QOR_ANSWERS(PairMarshaller, QORMarshallableCorba);

class LeafCreator : public QORCreateCorba {
    QOR_CLASS(LeafCreator, QORCreateCorba);

public:
    QORRef<QORBaseUnknown> Create() override { return QORMakeRef<Leaf>(); }
};
QOR_DEFINE_EXTENSION(LeafCreator, "Leaf", QORExtensionKind::Code);
QOR_ANSWERS(LeafCreator, QORCreateCorba);

/// Empty on failure.
inline std::vector<std::uint8_t> MarshalToBuffer(QORBaseUnknown* object)
{
    QORMarshal stream(QORMarshalMode::Archive);
    QORMarshalReference(object, stream.OpenArchiving());
    return stream.FlushMarshalBuffer();
}

/// Null on failure.
inline QORRef<QORBaseUnknown> UnmarshalFromBuffer(std::span<const std::uint8_t> buffer)
{
    QORMarshal stream(QORMarshalMode::Memory);
    const int archive = stream.OpenMemoryBuffer(buffer);
    // A buffer without the signature has no header to read, so one is set up by hand, for the
    // machine type of this library, before the import.
    if (!QORMarshal::HasSignature(buffer)) {
        stream.InitHeader();
        stream.SetMachineType(QORMarshal::kMachineType);
    }
    QORRef<QORBaseUnknown> object;
    if (int nameLength = 0; ImportMarshalBuffer(archive, nameLength) == 0)
        static_cast<void>(UnmarshalReference(archive, "buffer", object));  // no object for a record that is wrong
    return object;
}

}  // namespace varnholt::test
