#pragma once

#include "varnholt/platform/object/Result.h"

class QORComponentId;
class QORDocument;
class QORUnicodeString;

/// For the modelers of technological representations: "QORData" documents whose containers are sets.
class QORTyxTechnologicalRepStaticServices {
public:
    /// S_OK for yes, S_FALSE for no.
    [[nodiscard]] static HRESULT IsATechnologicalRepDoc(QORDocument* ipDoc);
    /// Makes a set of the container with that user identifier. S_FALSE when it is one already; S_OK, and nothing
    /// done, for another kind of document.
    [[nodiscard]] static HRESULT CreateSetofContainerForTechnoRep(QORDocument* iTechnoRepDoc,
                                                                  const QORUnicodeString& name);
    /// A document that knows of no sets yet gets one for each container. It does not count as a modification.
    [[nodiscard]] static HRESULT InitTechnologicalRepDocAfterLoad(QORDocument& document);
    /// Which secondary streams the containers of a representation ask for, and the late type of the last that asks.
    /// None while the document is not loaded; E_FAIL without an authoring stream.
    [[nodiscard]] static HRESULT CheckSecondaryFormatGeneration(const QORComponentId& component, bool& visualisation,
                                                                bool& thumbnail, QORUnicodeString& containerType);
    [[nodiscard]] static HRESULT CreationContainerForTechnoRepIsAvailable(QORDocument*) { return S_OK; }
};
