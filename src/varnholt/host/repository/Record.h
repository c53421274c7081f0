#pragma once

#include "varnholt/platform/components/ProductStructure.h"
#include "varnholt/platform/components/QORIPLMRecord.h"
#include "varnholt/platform/components/QORPLMSemanticRelation.h"
#include "varnholt/platform/components/QORPLMStreamDefinition.h"

#include <span>
#include <string>
#include <vector>

namespace varnholt::host {

/// The address in the vault of the content of that name.
QORHovUrl StreamAddress(const QORUnicodeString& name);

/// All that the repository keeps of one component, apart from the content of its streams.
struct Record : QORIPLMRecordRead {
    QORPLMID identifier;
    /// Either may be empty.
    QORPLMID owner;
    QORPLMID reference;
    std::vector<QORPLMID> aggregated;
    std::uint32_t masterStamp = 0;
    ComponentProperties properties;
    std::vector<QORPLMSemanticRelation> relations;
    std::vector<QORPLMStreamDefinition> streams;

    /// The stored form (docs/formats.md).
    [[nodiscard]] HRESULT Encode(std::vector<std::uint8_t>& bytes) const;
    /// STG_E_DOCFILECORRUPT for damaged bytes.
    [[nodiscard]] static HRESULT Decode(std::span<const std::uint8_t> bytes, Record& record);
};

/// The records of a repository, one file each, which is only ever replaced as a whole.
class RecordFolder {
public:
    explicit RecordFolder(std::string path);

    std::string PathOf(const QORPLMID_Any& physicalId) const;
    /// STG_E_FILENOTFOUND for a component that is not there.
    [[nodiscard]] HRESULT Read(const QORPLMID_Any& physicalId, Record& record) const;
    [[nodiscard]] HRESULT Write(const Record& record) const;
    [[nodiscard]] HRESULT Remove(const QORPLMID_Any& physicalId) const;

private:
    std::string m_path;
};

}  // namespace varnholt::host
