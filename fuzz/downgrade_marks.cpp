// The marks that a downgrade leaves in a document's summary information, and the release texts in them. The input is
// lines: a release text, then for each mark a line whose first byte chooses how it is stored ('t' text, 'i' number,
// else absent) and whose rest is its value, then one byte for the mode of a new mark.

#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/QORSession.h"
#include "varnholt/exchange/downgrade/QORTyxComponentDownwardServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/storage/properties/QORTyxPropertyServices.h"

#include <cstdlib>
#include <sstream>

namespace {

using Services = QORTyxComponentDownwardServices;
using Marks = QORTyxPrivateComponentDnwdServices;

constexpr const char* kMarks[] = {"ZilToGubDowngraded", "ZilToGubDowngradMode", "MinimalVersionToRead",
                                  "DownwardOriginLevel", "IterationChecker"};

void Store(QORIProperty& summary, const char* name, const std::string& line)
{
    if (line.empty())
        return;
    const std::string value = line.substr(1);
    if (line[0] == 't')
        summary.define_property(name, CORBAAny(QORUnicodeString(value)));
    else if (line[0] == 'i')
        summary.define_property(name, CORBAAny(std::atoi(value.c_str())));
}

void ReadMarks(QORDocument& document)
{
    std::uint8_t marked = 0;
    QORUnicodeString check;
    QORUnicodeString minimal;
    QORUnicodeString mode;
    const HRESULT result = Services::IsDocumentMarkedAsZilToGubDowngraded(document, marked, check, minimal, mode);
    if ((result != S_OK && result != S_FALSE) || marked > 1)
        std::abort();
    QORUnicodeString origin;
    Services::IsDocumentMarkedAsZilToZilDowngraded(document, minimal, origin);
    int version = 0;
    int release = 0;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(Services::GetVersionReleaseFromString(minimal, version, release));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession::Create_Session("fuzz");
    const varnholt::LogListener silence([](const varnholt::LogRecord&) {});

    std::istringstream input(std::string(data, data + size));
    std::string release;
    std::getline(input, release);
    int version = 0;
    int number = 0;
    const HRESULT read = Services::GetVersionReleaseFromString(release, version, number);
    if (read != S_OK && read != E_FAIL && read != E_INVALIDARG)
        std::abort();
    if (read == S_OK) {  // what is read is written so that it reads alike
        int again = 0;
        int againNumber = 0;
        if (Services::GetVersionReleaseFromString(Services::VersionReleaseToString(version, number), again, againNumber)
                != S_OK
            || again != version || againNumber != number)
            std::abort();
    }

    QORDocument* document = nullptr;
    if (SUCCEEDED(QORDocumentServices::New("QORPart", document))) {
        const QORIProperty_var summary = QORTyxPropertyServices::RetrieveQORSummaryInformation(document, false);
        for (const char* name : kMarks) {
            std::string line;
            std::getline(input, line);
            Store(*summary, name, line);
        }
        ReadMarks(*document);
        const int mode = input.get();
        // Any answer will do: only a crash is a finding.
        static_cast<void>(Marks::MarkDocAsZilToGubDowngraded(
            document, DowngradedUsing::CheckList::CatalogCheck,
            static_cast<QORTyxDowngradeMode>(mode == EOF ? -1 : mode % 4 - 1), release));
        ReadMarks(*document);
        static_cast<void>(Marks::ClearZilToZilDowngradedFlag(document));
        ReadMarks(*document);
    }
    QORSession::Delete_Session("fuzz");
    return 0;
}
