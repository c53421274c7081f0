/*
 * Forwards link manager calls to a link table that GetLinkTable supplies, and registers a manager
 * for the case where the object at hand is that table. Each operation asks for the table first,
 * then passes its arguments on unchanged and returns the table's HRESULT as it is. Nothing is
 * cached between calls, so a table that appears or goes away is noticed at the next one. The
 * concrete class at the end supplies the table by a cast of itself.
 */
#include "varnholt/naming/link_table/QORDocLinkManagerAdapter.h"

#include "varnholt/naming/link_table/QORDocumentProperty.h"
#include "varnholt/platform/object/Registration.h"

HRESULT QORDocLinkManagerAdapter::Bind(int index, const _SEQUENCE_octet& lightName, QORILinkableObject_var& object,
                                       QORIBindParameters* parameters, QORUnicodeString* reason)
{
    QORDocumentProperty* table = GetLinkTable();
    // An E_FAIL from here reads the same as one that the table itself returned; a caller can't
    // tell a missing table from a failed bind. Without a table, object and reason are left as the
    // caller passed them.
    return table ? table->Bind(index, lightName, object, parameters, reason) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetCompleteName(int index, const _SEQUENCE_octet& lightName, _SEQUENCE_octet& name)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetCompleteName(index, lightName, name) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndex(int index, const QORTyxLinkMetaData& metaData, int& newIndex)
{
    QORDocumentProperty* table = GetLinkTable();
    // Nothing writes newIndex when there is no table: a caller that set it to 7 gets E_FAIL and
    // still holds 7, so the result has to be tested before the index is used.
    return table ? table->GetIndex(index, metaData, newIndex) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndex(const QORILinkableObject_var& object, const QORTyxLinkMetaData& metaData,
                                           int& index, QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndex(object, metaData, index, research) : E_FAIL;
}

// This overload passes on no metadata and makes up none: it reaches the table's own overload
// without it, so any default is the table's to choose.
HRESULT QORDocLinkManagerAdapter::GetIndex(const QORILinkableObject_var& object, int& index, QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndex(object, index, research) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndexLightName(const _SEQUENCE_octet& name, const QORTyxLinkMetaData& metaData,
                                                    int& index, _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndexLightName(name, metaData, index, lightName, research) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndexLightName(const QORILinkableObject_var& object,
                                                    const QORTyxLinkMetaData& metaData, int& index,
                                                    _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndexLightName(object, metaData, index, lightName, research) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndexLightName(const _SEQUENCE_octet& name, int& index, _SEQUENCE_octet& lightName,
                                                    QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndexLightName(name, index, lightName, research) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndexLightName(const QORILinkableObject_var& object, int& index,
                                                    _SEQUENCE_octet& lightName, QORIndexResearch research)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetIndexLightName(object, index, lightName, research) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetIndexList(QORRawCollint& indexes)
{
    QORDocumentProperty* table = GetLinkTable();
    // The collection is not emptied here when the table is missing, so entries from an earlier
    // call would still be in it beside the E_FAIL.
    return table ? table->GetIndexList(indexes) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetRootNameFromIndex(int index, _SEQUENCE_octet& name)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetRootNameFromIndex(index, name) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::AddRefForLink(int index, QORLinkRefMode mode, bool save)
{
    QORDocumentProperty* table = GetLinkTable();
    // No count is kept on this side. After an E_FAIL for want of a table nothing was counted, so
    // there is no reference for a later ReleaseForLink to give back.
    return table ? table->AddRefForLink(index, mode, save) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::ReleaseForLink(int index, QORLinkRefMode mode, bool save)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->ReleaseForLink(index, mode, save) : E_FAIL;
}

HRESULT QORDocLinkManagerAdapter::GetRawLinkPersistency(const QORQuvKeyValueBlock& description,
                                                        const QORBaseUnknown_var& object, _SEQUENCE_octet& lightName,
                                                        int& index)
{
    QORDocumentProperty* table = GetLinkTable();
    return table ? table->GetRawLinkPersistency(description, object, lightName, index) : E_FAIL;
}

/// A link table is its own manager.
class QORDocumentPropertyLinkManager : public QORDocLinkManagerAdapter {
    QOR_CLASS(QORDocumentPropertyLinkManager, QORIDocLinkManager);

    // The cast runs at each call and no pointer is kept from it. A null result is allowed: the
    // inherited operations turn it into E_FAIL.
    QORDocumentProperty* GetLinkTable() override { return QORSysDynamicCast<QORDocumentProperty>(this); }
};
// The extended class is given as text, apart from the type in the cast above: a rename of
// QORDocumentProperty has to reach both.
QOR_DEFINE_EXTENSION(QORDocumentPropertyLinkManager, "QORDocumentProperty", QORExtensionKind::Code);
QOR_ANSWERS(QORDocumentPropertyLinkManager, QORIDocLinkManager);
