#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/platform/dictionary/TrelmIDicMgr.h"
#include "varnholt/platform/object/QORRef.h"

#include <unordered_map>
#include <vector>

class QORTyxRelationRuleSet;

/// The types, besides references and instances, for which light mode is mandatory. An application fills the lists
/// before it makes links.
struct QORTyxLightModeTypes {
    using Modelers = std::vector<QORUnicodeString>;

    Modelers modelers;
    /// Their relations are always positioned.
    Modelers positionedModelers;
    /// Their links go through virtual objects.
    Modelers virtualObjectModelers;
    /// With the types below them.
    std::vector<QORPLMTypeH> types;
    /// It counts only while Trelm1_PLMDMTDOCUMENT_MODELER is defined.
    QORUnicodeString documentModeler = "PLMDMTDocument";

    static QORTyxLightModeTypes& Get();
};

/// What holds for the relations of one type.
class QORTyxExternalsDictionaryCacheEntry : public QORQuvSharable {
public:
    QORPLMTypeH type;
    bool lightModeForSave = false;
    bool lightModeForOpen = false;
    bool lightModeMandatory = false;
    bool linksThroughVirtualObjects = false;
    /// Each relation carries its place in its attribute's list.
    bool relationsPositioned = false;
    const QORTyxRelationRuleSet* rules = nullptr;
    /// Up to the first that repeats the role and the category of another.
    std::vector<QORPLMDeclaredRelation> declaredRelations;

    // Null when there is none.
    const QORPLMDeclaredRelation* FindDeclaredRelationByMetaData(const QORSemanticRelationMetaData& metaData) const;
    const QORPLMDeclaredRelation* FindDeclaredRelation(QORQuvKeyString name) const;
};

/// The entries of the session, each worked out from the dictionary at its first use.
class QORTyxExternalsDictionaryCache : public QORQuvSharable {
public:
    using Entry = QORTyxExternalsDictionaryCacheEntry;

    QORTyxExternalsDictionaryCache();

    static QORRef<QORTyxExternalsDictionaryCache> Get();
    /// Null for a type that is not valid.
    QORRef<const Entry> GetEntry(const QORPLMTypeH& type);

private:
    static void ComputeLightFlags(Entry& entry);
    QORRef<const Entry> BuildEntry(const QORPLMTypeH& type) const;

    std::unordered_map<QORPLMTypeH, QORRef<const Entry>> m_entries;
    bool m_alwaysPositioned;
    bool m_adaptiveConnectionsAndPorts;
};

/// Forgets the cache, as the end of a session does. Entries that are held stay good.
void QORTyxFlushExternalsDictionaryCache();
