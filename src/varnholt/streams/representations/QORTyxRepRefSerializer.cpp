/*
 * Writes and reads a record made of a version header, the loading mode, a count and one entry for
 * each stream descriptor. Reading and applying are separate steps: Deserialize parses the entries
 * into m_records without touching a component, and Apply later matches them by key to the
 * descriptors of the component it is given. The flag m_deserialized joins the two, as it is set
 * after a complete read and used up by the next Apply. Beside this stands a process-wide set of
 * mediator pointers, which the code here stores and hands out but does not dereference.
 */
#include "varnholt/streams/representations/QORTyxRepRefSerializer.h"

#include "varnholt/base/settings/QORTyxConstants.h"
#include "varnholt/base/support/QORStreamDefinition.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/identifiers/QORPLMID.h"
#include "varnholt/platform/identifiers/QORPLMID_STREAM.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/streams/access/QORTyxComponentStreamsAccess.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorObjectImpl.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorSerializer.h"

namespace {

constexpr std::uint16_t kTaggedVersion = 1;
// The version that Serialize writes. Deserialize also takes the tagged one, which has a tag and an
// identifier block before the mode and a number after the last entry.
constexpr std::uint16_t kVersion = 2;

/// Never destroyed: a mediator may die after the statics.
QORQuvSet<QORTyxStreamDescriptorsMediator*>& PendingRepRefs()
{
    static auto& pending = *varnholt::NeverFreed<QORQuvSet<QORTyxStreamDescriptorsMediator*>>();
    return pending;
}

[[nodiscard]] HRESULT SkipTagAndIdentifier(QORStreamDefinition& stream)
{
    QORUnicodeString tag;
    if (stream.ReadString(tag).Failed())
        return E_FAIL;
    if (tag != "QORTyxRepRefSerializer")
        return E_INVALIDARG;
    QORBinary block;
    if (stream.ReadBinary(block).Failed())
        return E_FAIL;
    // The identifier is decoded to check the block and then dropped; a block that cannot be
    // decoded fails the whole read.
    QORPLMID identifier;
    return QORPLMID_STREAM_BINARY::Unstream(block, identifier);
}

}  // namespace

QORTyxRepRefSerializer::QORTyxRepRefSerializer() = default;
QORTyxRepRefSerializer::~QORTyxRepRefSerializer() = default;

HRESULT QORTyxRepRefSerializer::Serialize(QORTyxComponentStreamsAccess& component, QORStreamDefinition& stream)
{
    QORUnicodeString mode;
    HRESULT HR = component.GetCurrentLoadingMode(mode);
    // A component without a main authoring SD may have no current mode and is then written under
    // PLM_Mode. With a main SD the same failure ends the call before anything is written.
    if (FAILED(HR) && !component.GetMainAuthoringSD(true))
        mode = tyx_cst().PLM_Mode;
    else if (!QOR_CHECK(SUCCEEDED(HR)))
        return HR;

    stream.WriteHeader(kVersion);
    stream.WriteString(mode).WriteSize(component.GetSDs().size());
    for (const auto& sd : component.GetSDs()) {
        HR = QORTyxStreamDescriptorSerializer::Serialize(*sd, stream);
        if (!QOR_CHECK(SUCCEEDED(HR)))
            return HR;
    }
    return stream.GetResult();
}

HRESULT QORTyxRepRefSerializer::Deserialize(QORStreamDefinition& stream, QORUnicodeString& modeName)
{
    m_records.clear();
    m_deserialized = false;

    stream.ReadHeader();
    if (stream.Failed())
        return E_FAIL;
    const std::uint16_t version = stream.GetStreamVersion();
    if (version == kTaggedVersion)
        QOR_RETURN_IF_FAILED(SkipTagAndIdentifier(stream));
    else if (version != kVersion)
        return E_INVALIDARG;

    QORUnicodeString mode;
    const std::optional<std::uint32_t> count = stream.ReadString(mode).ReadCount();
    if (!count)
        return E_FAIL;
    std::vector<QORRef<QORTyxStreamDescriptorSerializer>> records;
    // Entries are collected locally, so a failure at the third of five leaves m_records empty, as
    // cleared above, and modeName untouched.
    for (std::uint32_t i = 0; i < *count; ++i)
        QOR_RETURN_IF_FAILED(records.emplace_back(QORMakeRef<QORTyxStreamDescriptorSerializer>())->Deserialize(stream));
    // The number is read only to get past it; the check below then also catches a tagged record
    // that is cut here.
    if (std::uint32_t trailer = 0; version == kTaggedVersion)
        stream.ReadUInt(trailer);
    if (stream.Failed())
        return E_FAIL;

    modeName = std::move(mode);
    m_records = std::move(records);
    m_deserialized = true;
    return S_OK;
}

HRESULT QORTyxRepRefSerializer::Apply(QORTyxComponentStreamsAccess& component)
{
    // The flag falls before the first entry is applied, so a second call gives E_FAIL even when
    // the first one failed in part.
    if (!std::exchange(m_deserialized, false))
        return E_FAIL;
    HRESULT result = S_OK;
    for (const auto& record : std::exchange(m_records, {})) {
        QORTyxStreamDescriptorObjectImpl* const sd = component.GetSDByKey(record->GetKey());
        if (const HRESULT applied = sd ? record->ApplyTo(*sd) : E_FAIL; FAILED(applied))
            result = applied;
    }
    return result;
}

std::vector<QORTyxStreamDescriptorsMediator*> QORTyxRepRefSerializer::GetPendingRepRefs()
{
    return PendingRepRefs().ToVector();
}

void QORTyxRepRefSerializer::AddPendingRepRef(QORTyxStreamDescriptorsMediator& mediator)
{
    PendingRepRefs().Insert(&mediator);
}

void QORTyxRepRefSerializer::RemovePendingRepRef(QORTyxStreamDescriptorsMediator& mediator)
{
    PendingRepRefs().Remove(&mediator);
}

void QORTyxRepRefSerializer::ClearPendingRepRefs()
{
    PendingRepRefs().RemoveAll();
}
