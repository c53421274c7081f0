#pragma once

#include "varnholt/platform/collections/QORQuvSharable.h"
#include "varnholt/streams/descriptors/QORTyxStreamDescriptorQualifiers.h"

#include <vector>

class QORTyxImportExportParameters;

/// How the document of a stream can be loaded.
enum QORTyxSupportedLoadingType { QORPartialLoad = 0, QORFullLoad = 1 };

/// A kind of stream that the selective-loading dictionary declares, with the streams that must follow it.
class QORTyxStreamDescriptorDefinition : public QORQuvSharable {
public:
    using Definitions = std::vector<QORRef<QORTyxStreamDescriptorDefinition>>;

    QORTyxStreamDescriptorDefinition(QORTyxStreamDescriptorDefinitionQualifiers qualifiers, bool isAbstract,
                                     QORTyxSupportedLoadingType loading);

    const QORTyxStreamDescriptorDefinitionQualifiers& GetDefinitionQualifiers() const { return m_qualifiers; }
    const QORTyxLoadableDataUniqueKey& GetKey() const { return m_qualifiers.GetKey(); }
    const QORTyxStreamDescriptorFormat& GetFormat() const { return m_qualifiers.GetFormat(); }
    const QORUnicodeString& GetRole() const { return m_qualifiers.GetRole(); }
    const QORUnicodeString& GetLateType() const { return m_qualifiers.GetLateType(); }

    /// It has no late type of its own.
    bool IsAbstract() const { return m_abstract; }
    bool SupportsPartialLoading() const { return m_partialLoading; }
    /// A define context declared it as a secondary definition.
    bool IsExternallySynchronized() const { return m_externalSynchro; }

    /// Itself until another is set, which may be done once.
    const QORTyxStreamDescriptorDefinition& GetMatchingDefinition() const;
    void SetMatchingDefinition(QORTyxStreamDescriptorDefinition& definition);

    /// This must be an authoring definition, and `secondary` of another format and of a key that is not listed yet.
    void SetSynchronizedWith(QORTyxStreamDescriptorDefinition& secondary);
    /// Puts `secondary` in the place of the listed definition of its key, until RestoreSynchronizedWith.
    void OverrideSynchronizedWith(QORTyxStreamDescriptorDefinition& secondary);
    void RestoreSynchronizedWith();
    /// First lets the document type's define context declare its own. `parameters` may be null.
    Definitions GetSynchronizedDefinitions(QORTyxImportExportParameters* parameters);

private:
    void ResolveSynchroContext(QORTyxImportExportParameters* parameters);
    void CheckCanBeFollowedBy(const QORTyxStreamDescriptorDefinition& secondary) const;
    QORRef<QORTyxStreamDescriptorDefinition> TakeSynchronized(const QORTyxLoadableDataUniqueKey& key);

    QORTyxStreamDescriptorDefinitionQualifiers m_qualifiers;
    QORRef<QORTyxStreamDescriptorDefinition> m_matchingDef;  ///< Null stands for this one.
    Definitions m_synchronized;
    Definitions m_overridden;
    bool m_abstract;
    bool m_partialLoading;
    bool m_externalSynchro = false;
    bool m_synchroContextResolved = false;
};

/// What the descriptors of like streams have in common. They share one record, which never changes.
class QORTyxInternedDefinition : public QORQuvSharable {
public:
    QORTyxInternedDefinition(QORTyxStreamDescriptorDefinitionQualifiers streamQualifiers,
                             QORTyxStreamDescriptorDefinition& declaringDefinition,
                             QORUnicodeString streamPersistencyType);

    /// By content, for QORQuvSharableManager. `other` must be such a record too.
    unsigned Hash() const override;
    int Cmp(const QORQuvSharable& other) const override;

    const QORTyxStreamDescriptorDefinitionQualifiers qualifiers;
    const QORRef<QORTyxStreamDescriptorDefinition> definition;
    const QORUnicodeString persistencyType;
};
