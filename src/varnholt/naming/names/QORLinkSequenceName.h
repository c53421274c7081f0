#pragma once

#include "varnholt/naming/names/QORLinkName.h"

/// A link name read from its binary form, which must outlive it unchanged. It is split on demand, once: until a part
/// has been read, `IsEverythingOk` and `UUIDOK` are true whatever the octets. `Validate` settles them.
class QORLinkSequenceName : public QORLinkName {
public:
    explicit QORLinkSequenceName(_SHAREDSEQUENCE_octet name)
        : m_name(name)
    {
    }
    explicit QORLinkSequenceName(_SEQUENCE_octet&&) = delete;

    /// Splits the name and its hint, and answers `IsEverythingOk`.
    bool Validate() const;

    _SHAREDSEQUENCE_octet GetUUID() const override;
    QORLocatorDescriber& GetLD() const override;
    _SHAREDSEQUENCE_octet GetRn() const override;
    _SHAREDSEQUENCE_octet GetDocId() const override;
    _SHAREDSEQUENCE_octet GetAdd() const override;
    _SHAREDSEQUENCE_octet OldDocType() const override;
    /// The hint's last part, which only a stored name has.
    _SHAREDSEQUENCE_octet GetTS() const;
    [[nodiscard]] HRESULT GetHint(_SEQUENCE_octet& hint) const override;
    [[nodiscard]] HRESULT GetCompleteName(_SEQUENCE_octet& name) const override;

    bool IsANewSequence() const override;
    bool IsEverythingOk() const override { return m_parts.isNameOk && m_parts.isHintOk; }
    bool UUIDOK() const override { return m_parts.isNameOk; }

private:
    struct Parts {
        _SHAREDSEQUENCE_octet uuid, relativeName, locatorKey, hint;
        _SHAREDSEQUENCE_octet tag, document, additionalInfos, ts;
        QORLocatorDescriber* describer = nullptr;
        bool isNameSplit = false;
        bool isHintSplit = false;
        bool isNameOk = true;
        bool isHintOk = true;
    };

    const Parts& SplitName() const;
    const Parts& SplitHint() const;

    _SHAREDSEQUENCE_octet m_name;
    mutable Parts m_parts;
};
