/*
 * Maps a conversion, spelled as a text key, to the class that carries it out, and creates a fresh
 * converter object on request. A lookup builds the same key as the registration did, then compares
 * the kind, the capability and the vendor before anything is instantiated. Refusals go as internal
 * errors to the process's collector, through the same helper that the converter manager uses with
 * its own collector.
 */
#include "varnholt/exchange/converters/QORTyxConverterDictionary.h"

#include "varnholt/platform/object/Instantiation.h"

#include <iterator>
#include <numeric>
#include <string>
#include <string_view>

namespace {

using Dictionary = QORTyxConverterDictionary;

constexpr const char* kCatalog = "QORTyxConverterError";

// True when every wanted bit is set, not just one of them. A converter of kind Declared (2) does
// not serve a manager of kind Any (3), as 2 & 3 is 2; a ReadWrite capability (3) does satisfy
// Write (2).
template <class Bits>
bool HasAll(Bits bits, Bits wanted)
{
    return (static_cast<unsigned>(bits) & static_cast<unsigned>(wanted)) == static_cast<unsigned>(wanted);
}

[[nodiscard]] HRESULT Refuse(const char* key, QORMessageParameters parameters)
{
    varnholt::AddConverterError(QORRuzIncidentCollectorFactory::GetIncidentCollector(), key, std::move(parameters));
    return E_FAIL;
}

// Checks the direction before the vendor, so a converter that fails both is reported as
// "WrongDefinition". An empty vendor asks for nothing and passes.
[[nodiscard]] HRESULT CheckDefinition(const QORTyxConverterDictionaryEntry& entry, const QORUnicodeString& vendor,
                                      Dictionary::Direction direction)
{
    using enum QORTyxConverterCapability;
    if (!entry.info)
        return S_OK;
    const bool writing = direction == Dictionary::Direction::Writing;
    if (!HasAll(entry.info->GetDefinition().capability, writing ? Write : Read))
        return Refuse("WrongDefinition", {entry.className, writing ? "Write" : "Read", writing ? "Read" : "Write"});
    if (!vendor.IsEmpty() && !entry.info->FindApplicativeInfos(vendor))
        return Refuse("UnknownVendorID", {vendor});
    return S_OK;
}

}  // namespace

void varnholt::AddConverterError(const QORIRuzIncidentCollector_var& collector, const char* key,
                                 QORMessageParameters parameters)
{
    if (!collector)
        return;
    const auto error = QORMakeRef<QORInternalError>(key, kCatalog);
    error->SetNLSParameters(std::move(parameters));
    collector->AddError(error);
}

Dictionary& Dictionary::Get()
{
    static Dictionary dictionary;
    return dictionary;
}

// Reading format F, role R and type T from P gives "(F,R,T)_>P"; converting A to B gives
// "(,,)_A>B". Empty parts keep their separators, so the two forms cannot be confused.
QORUnicodeString Dictionary::MakeKey(const Conversion& conversion)
{
    // Made for every entry and every request, in one allocation.
    const std::string_view parts[] = {"(", conversion.format.View(),     ",",  conversion.role.View(),
                                      ",", conversion.lateType.View(),   ")_", conversion.sourceFormat.View(),
                                      ">", conversion.persistency.View()};
    std::string key;
    key.reserve(std::accumulate(std::begin(parts), std::end(parts), std::size_t{0},
                                [](std::size_t size, std::string_view part) { return size + part.size(); }));
    for (const std::string_view part : parts)
        key += part;
    return QORUnicodeString(std::move(key));
}

// The first registration of a key wins; a later one does not replace its class.
int Dictionary::Insert(const QORUnicodeString& key, const QORUnicodeString& className, QORTyxConverterKind kind,
                       QORRef<QORTyxXConverterInfo> info)
{
    return m_entries.insert({key, {className, kind, std::move(info)}}).second ? 1 : 0;
}

HRESULT Dictionary::FindConverter(const Conversion& conversion, QORTyxConverterKind kind,
                                  const QORUnicodeString& vendor, Direction direction,
                                  QORBaseUnknown_var& converter) const
{
    // Emptied first, so that a refusal cannot leave the caller with a converter from an earlier
    // call.
    converter.Reset();
    const auto found = m_entries.find(MakeKey(conversion));
    // A class of the wrong kind is answered like an unknown key.
    if (found == m_entries.end() || !HasAll(found->second.kind, kind)) {
        QORMessageParameters parameters = {conversion.lateType, conversion.persistency};
        // For this kind alone the message gets the external format first and the document type
        // second.
        if (kind == QORTyxConverterKind::Streams)
            std::swap(parameters[0], parameters[1]);
        return Refuse("NoConverterFound", std::move(parameters));
    }
    QOR_RETURN_IF_FAILED(CheckDefinition(found->second, vendor, direction));

    void* created = nullptr;
    const HRESULT result = QORCreateClassInstance(found->second.className, QORBaseUnknown::ClassId(), &created);
    converter = QORBaseUnknown_var::Adopt(static_cast<QORBaseUnknown*>(created));
    if (const auto collector = QORRuzIncidentCollectorFactory::GetIncidentCollector(); FAILED(result) && collector)
        collector->AddIncident("NoQORITyxConverter2Adhesion", kCatalog, QORErrorType::Critical, "TYX_STREAM_ERROR");
    return result;
}
