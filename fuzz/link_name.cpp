// The input is taken as each kind of name in turn: whole, hint, document identifier, relative name (of a virtual
// object, and below a feature of a real document) and text.

#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/FeatureContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/link_table/QORIDocLinkManager.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORDocIdSequence.h"
#include "varnholt/naming/names/QORLinkDumper_QORLinkName.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORLinkSequenceName.h"
#include "varnholt/naming/names/QORNameServices.h"

#include <cstdlib>

namespace {

void ReadText(const std::string& text)
{
    const char* parts[4];
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORSplitName(text.c_str(), parts[0], parts[1], parts[2], parts[3]));
    std::uint8_t uuid[17];
    PrintableToBinaryUUID(text.c_str(), uuid, sizeof uuid);
}

/// The name of a feature two steps down in `document`, with `relativeName` in place of its own.
_SEQUENCE_octet BelowAFeature(QORDocument& document, _SHAREDSEQUENCE_octet relativeName)
{
    using varnholt::host::FeatureContainer;

    FeatureContainer* features = FeatureContainer::Of(document);
    varnholt::host::Feature* hole = features->AddFeature("hole", 0, features->AddFeature("body"));
    const _SEQUENCE_octet octets = QORILinkableObject_var(hole)->GetName_B(QORNameKind::Complete);
    const QORLinkSequenceName name(octets);
    _SEQUENCE_octet hint;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(name.GetHint(hint));
    return QORAssembleName_B(name.GetUUID(), relativeName, name.GetType(), hint);
}

void UseName(const _SEQUENCE_octet& octets, QORDocument& document)
{
    const QORLinkSequenceName name(octets);
    _SEQUENCE_octet other;
    if (QORLinkPrivateServices::CheckSequence(name, other) == S_FALSE && !other.empty()
        && !QORLinkSequenceName(other).Validate())
        std::abort();
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORReplaceDocStorageName(other, octets, "/other.QORPart"));
    QORListValQORUnicodeString lines;
    QORLinkDumper_QORLinkName(name).Dump(lines);

    QORIBindParameters* inSession = QORBindParameters::GetInSessionBindParameters();
    QORBaseUnknown_var object;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORLinkPrivateServices::BindFromLinkName(name, inSession, &object.Out(), "QORILinkableObject"));

    const QORIDocLinkManager_var manager = &document;
    int index = 0;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(manager->GetIndexLightName(octets, index, other));
    QORILinkableObject_var target;
    for (const int root : {0, index}) {
        static_cast<void>(manager->Bind(root, octets, target, inSession));
        static_cast<void>(manager->GetCompleteName(root, octets, other));
    }
    static_cast<void>(manager->AddRefForLink(index, QORLinkRefMode::Both));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using varnholt::AsOctets;

    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    QORDocument* document = nullptr;
    if (FAILED(Create_Session("fuzz", session)) || FAILED(QORDocumentServices::New("QORPart", document)))
        std::abort();

    const _SHAREDSEQUENCE_octet input(data, size);
    ReadText(std::string(varnholt::AsChars(input)));
    UseName(_SEQUENCE_octet(input), *document);
    UseName(QORAssembleName_B(AsOctets("u"), {}, AsOctets("ZYREX"), input), *document);
    UseName(QORAssembleName_B(AsOctets("o"), {}, AsOctets("GenericLocate"),
                              QORAssembleHint_B(QORGetDocIdId(), input, {}, {})),
            *document);
    UseName(QORAssembleName_B(AsOctets("v"), input, AsOctets("VOLocator"), {}), *document);
    UseName(QORAssembleName_B(input, {}, AsOctets("QORPLMIDLocator"), {}), *document);
    UseName(BelowAFeature(*document, input), *document);

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
