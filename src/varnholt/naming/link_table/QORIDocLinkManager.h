#pragma once

#include "varnholt/naming/link_table/QORLinkCounter.h"
#include "varnholt/platform/collections/QORList.h"
#include "varnholt/platform/collections/QORSequence.h"
#include "varnholt/platform/object/QORBaseUnknown.h"

class QORIBindParameters;
class QORQuvKeyValueBlock;
class QORTyxLinkMetaData;
class QORUnicodeString;

QOR_HANDLE(QORIDocLinkManager);
QOR_HANDLE(QORILinkableObject);

/// Whether looking for an index may enter what is missing.
enum class QORIndexResearch { FindOrCreate = 1, FindOnly = 2 };

/// A document's link table, for those who point. A link is stored as an index, which stands for a pointed root, and a
/// light name, which leads from there to the target. Index 0 is the document itself.
///
/// An operation answers E_FAIL for an index that is not in the table. Without meta data the default ones are meant.
class QORIDocLinkManager : public QORBaseUnknown {
    QOR_INTERFACE(QORIDocLinkManager, QORBaseUnknown);

public:
    /// Finds the target. Null parameters are the default ones; `reason` is not used.
    [[nodiscard]] virtual HRESULT Bind(int index, const _SEQUENCE_octet& lightName, QORILinkableObject_var& object,
                                       QORIBindParameters* parameters = nullptr,
                                       QORUnicodeString* reason = nullptr) = 0;
    [[nodiscard]] virtual HRESULT GetCompleteName(int index, const _SEQUENCE_octet& lightName,
                                                  _SEQUENCE_octet& name) = 0;

    /// The index of the same root under other meta data; S_FALSE when it is another index.
    [[nodiscard]] virtual HRESULT GetIndex(int index, const QORTyxLinkMetaData& metaData, int& newIndex) = 0;
    [[nodiscard]] virtual HRESULT GetIndex(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                           int& index, QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;
    [[nodiscard]] virtual HRESULT GetIndex(const QORILinkableObject_var& object, int& index,
                                           QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;

    [[nodiscard]] virtual HRESULT GetIndexLightName(const _SEQUENCE_octet& name, const QORTyxLinkMetaData& metaData,
                                                    int& index, _SEQUENCE_octet& lightName,
                                                    QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;
    [[nodiscard]] virtual HRESULT GetIndexLightName(const QORILinkableObject_var& object,
                                                    const QORTyxLinkMetaData& metaData, int& index,
                                                    _SEQUENCE_octet& lightName,
                                                    QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;
    [[nodiscard]] virtual HRESULT GetIndexLightName(const _SEQUENCE_octet& name, int& index, _SEQUENCE_octet& lightName,
                                                    QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;
    [[nodiscard]] virtual HRESULT GetIndexLightName(const QORILinkableObject_var& object, int& index,
                                                    _SEQUENCE_octet& lightName,
                                                    QORIndexResearch research = QORIndexResearch::FindOrCreate) = 0;

    /// In ascending order. An empty table answers S_FALSE and leaves the list as it was.
    [[nodiscard]] virtual HRESULT GetIndexList(QORRawCollint& indexes) = 0;
    [[nodiscard]] virtual HRESULT GetRootNameFromIndex(int index, _SEQUENCE_octet& name) = 0;

    /// Counts one link more, or less. `save` says that the pointed document is saved with this one. A session
    /// reference needs its target in session. S_FALSE, and nothing changes, while the document is being removed.
    [[nodiscard]] virtual HRESULT AddRefForLink(int index, QORLinkRefMode mode, bool save = false) = 0;
    [[nodiscard]] virtual HRESULT ReleaseForLink(int index, QORLinkRefMode mode, bool save = false) = 0;

    /// Index and light name of an object whose root is in the table already.
    [[nodiscard]] virtual HRESULT GetRawLinkPersistency(const QORQuvKeyValueBlock& description,
                                                        const QORBaseUnknown_var& object, _SEQUENCE_octet& lightName,
                                                        int& index) = 0;
};
