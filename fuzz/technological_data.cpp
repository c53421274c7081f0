// The input as the path of a technological link, through both readers; and, a line "set,key,value" at a time, as the
// property sets in which a technological document records its sets.

#include "varnholt/document/object/QORIDocRoots.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/host/modeler/DataContainer.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/loading/technological/QORITechnoLinkable.h"
#include "varnholt/loading/technological/QORTyxTechnologicalDocWrapper.h"
#include "varnholt/loading/technological/TechnoPath.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <sstream>

namespace {

void ResolvePath(QORDocument& document, const std::string& path)
{
    const varnholt::TechnoToken token = varnholt::ReadTechnoToken(path);
    const varnholt::TechnoToken older = varnholt::ReadTechnoTokenBySplitting(path);
    QOR_ASSERT(token.kind == older.kind && token.name == older.name);
    QOR_ASSERT(token.kind == varnholt::TechnoToken::Kind::Empty || token.rest == older.rest);

    QORBaseUnknown_var found;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORITechnoLinkable_var(&document)->GetObjectW(path, IID_IUnknown, &found.Out()));
}

void DefineProperties(QORDocument& document, const std::string& text)
{
    std::istringstream fields(text);
    for (std::string name, key, value;
         std::getline(fields, name, ',') && std::getline(fields, key, ',') && std::getline(fields, value);) {
        QORIProperty_var set;
        if (FAILED(QORTyxPropertyServices::GetPropertySet(&document, name, set))
            && FAILED(QORTyxPropertyServices::CreatePropertySet(&document, name, set)))
            continue;
        const std::optional<int> number = QORUnicodeString(value).ToInt();
        set->define_property(key,
                             number ? CORBAAny(static_cast<std::int16_t>(*number)) : CORBAAny(QORUnicodeString(value)));
    }
}

void UseSets(QORTyxTechnologicalDocWrapper& wrapper)
{
    for (const char* role : {"", "Role"}) {
        QORListPtrQORITyxTechnologicalSet sets;
        // Any answer will do: only a crash is a finding.
        static_cast<void>(wrapper.ListSets(sets, role, ""));
        for (QORITyxTechnologicalSet* set : sets) {
            QORUnicodeString type;
            // Any answer will do: only a crash is a finding.
            static_cast<void>(QORRef<QORITyxTechnologicalSet>::Adopt(set)->GetContainerType(type));
        }
        QORRef<QORITyxTechnologicalSet> created;
        static_cast<void>(wrapper.CreateSet(role, "Mesh", "", created.Out()));
    }
}

void Run(const std::string& input)
{
    QORDocument* document = nullptr;
    static_cast<void>(QORDocumentServices::New("QORData", document));  // any answer will do: only a crash is a finding
    QORIDocRoots_var(document)->FeedDocRoots(varnholt::host::DataContainer::Create(*document, "Mesh", "Data"));
    ResolvePath(*document, input);

    DefineProperties(*document, input);
    QORTyxTechnologicalDocWrapper wrapper(document);
    UseSets(wrapper);
    // Any answer will do: only a crash is a finding.
    static_cast<void>(wrapper.InitAfterLoad(true));
    UseSets(wrapper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    Run({data, data + size});
    QORSession::Delete_Session("fuzz");
    return 0;
}
