/*
 * Reduces an implementation of the link manager interface to a single hook: a concrete class
 * overrides GetLinkTable and inherits the rest. The adapter declares no data members, so it has no
 * state to keep in step with the table. Outcomes come back as an HRESULT, and values through
 * reference arguments.
 */
#pragma once

#include "varnholt/naming/link_table/QORIDocLinkManager.h"

// A declaration is enough here, as the header only names a pointer to it; the source file includes
// the full class to call its methods.
class QORDocumentProperty;

/// Answers `QORIDocLinkManager` for whatever has a link table, by handing each operation to it.
class QORDocLinkManagerAdapter : public QORIDocLinkManager {
public:
    [[nodiscard]] HRESULT Bind(int index, const _SEQUENCE_octet& lightName, QORILinkableObject_var& object,
                               QORIBindParameters* parameters, QORUnicodeString* reason) override;
    // Both sequences have one type, the input first and the output last: swapped, two non-const
    // variables would still compile.
    [[nodiscard]] HRESULT GetCompleteName(int index, const _SEQUENCE_octet& lightName, _SEQUENCE_octet& name) override;
    // A derived class that declares just one GetIndex hides the other overloads for calls made
    // through its own type, unless a using declaration brings them back. The same goes for
    // GetIndexLightName.
    [[nodiscard]] HRESULT GetIndex(int index, const QORTyxLinkMetaData& metaData, int& newIndex) override;
    [[nodiscard]] HRESULT GetIndex(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData, int& index,
                                   QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndex(const QORILinkableObject_var& object, int& index,
                                   QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndexLightName(const _SEQUENCE_octet& name, const QORTyxLinkMetaData& metaData, int& index,
                                            _SEQUENCE_octet& lightName, QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndexLightName(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                            int& index, _SEQUENCE_octet& lightName, QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndexLightName(const _SEQUENCE_octet& name, int& index, _SEQUENCE_octet& lightName,
                                            QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndexLightName(const QORILinkableObject_var& object, int& index,
                                            _SEQUENCE_octet& lightName, QORIndexResearch research) override;
    [[nodiscard]] HRESULT GetIndexList(QORRawCollint& indexes) override;
    [[nodiscard]] HRESULT GetRootNameFromIndex(int index, _SEQUENCE_octet& name) override;
    [[nodiscard]] HRESULT AddRefForLink(int index, QORLinkRefMode mode, bool save) override;
    [[nodiscard]] HRESULT ReleaseForLink(int index, QORLinkRefMode mode, bool save) override;
    [[nodiscard]] HRESULT GetRawLinkPersistency(const QORQuvKeyValueBlock& description,
                                                const QORBaseUnknown_var& object, _SEQUENCE_octet& lightName,
                                                int& index) override;

protected:
    /// Without one, every operation answers E_FAIL.
    virtual QORDocumentProperty* GetLinkTable() = 0;
};
