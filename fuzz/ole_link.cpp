// The bytes as the hint that the locator of OLE link files is given, as the display name of a link's source, and as
// the format part of a clipboard document's name.

#include "support/QuietOleOwner.h"
#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/clipboard/transfer/ClipboardDocuments.h"
#include "varnholt/clipboard/transfer/QORFormat.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/document/services/QORDocumentServices.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/host/modeler/Modeler.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/desktop/IStorage.h"
#include "varnholt/platform/desktop/OleServer.h"
#include "varnholt/platform/text/Utf8.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Require(bool holds)
{
    if (!holds)
        std::abort();
}

/// A hint of any form; then a well-formed one whose path is any text, which the linkable must keep.
void Seek(const _SHAREDSEQUENCE_octet& input)
{
    QORBaseUnknown_var found;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORLinkPrivateServices::BindFromLinkName(
        QORAssembleName_B(theQORTyxKey._UndefSeq, {}, theQORTyxKey._WinSeq, input), QORBindParameters::Default().Get(),
        &found.Out(), QORBaseUnknown::ClassName()));

    // A name that is no UTF-8 is read as Latin-1, as older documents wrote their names.
    const QORRef<QORTyxOleLinkable> linkable = QORTyxOleLinkable::Bind(SequenceToUnicode(input));
    Require(linkable
            && (linkable->GetPath() == SequenceToUnicode(input) || !varnholt::IsValidUtf8(varnholt::AsChars(input))));
}

/// A stored link whose source has that display name, loaded by an owner whose file has moved.
void LoadLink(const QORUnicodeString& displayName)
{
    QORRef<IStorage> storage;
    const IOleObject_var link = varnholt::MakeOleLink();
    if (FAILED(IStorage::Create(storage)) || FAILED(IOleLink_var(link)->SetSourceDisplayName(displayName))
        || FAILED(OleSave(*IPersistStorage_var(link), *storage)) || FAILED(storage->Commit()))
        std::abort();
    _SEQUENCE_octet stored;
    Require(SUCCEEDED(storage->GetBytes(stored)));

    QuietOleOwner owner;
    owner.linkable = QORTyxOleLinkable::Bind("/moved/a.note");
    const QORTyxOleObjectHandler::Owner handler = QORTyxOleObjectHandler::LoadOleH(owner, stored);
    Require(handler != nullptr);
    QORUnicodeString rebuilt;
    Require(SUCCEEDED(IOleLink_var(handler->GetOleObject())->GetSourceDisplayName(rebuilt)));
    const std::string_view name = displayName.View();
    const std::string_view item = name.substr(std::min(name.find('!'), name.size()));
    Require(rebuilt.View() == "/moved/a.note" + std::string(item));
    handler->UpdateLink(/*save=*/true);
}

/// A clipboard document named for a format whose name is any text without a separator of paths.
void FindClipboardDocument(std::string formatName)
{
    formatName = formatName.substr(0, formatName.find('\0'));
    std::ranges::replace_if(
        formatName, [](char c) { return c == '/' || c == '\\'; }, '_');
    QORDocument* clipboardDocument = nullptr;
    QORDocument* source = nullptr;
    if (FAILED(QORDocumentServices::New("QORSpecClip", clipboardDocument))
        || FAILED(QORDocumentServices::New("QORPart", source)))
        std::abort();
    clipboardDocument->storageName(("/tmp/ccp_dummy7_Format_" + formatName).c_str());

    QOROpenClipboard();
    QORTyxSetSourceDocument(clipboardDocument, source);
    QORSetSourceDocument(source);
    QORCloseClipboard();
    const std::string captured = formatName.substr(0, formatName.find_first_of("\n\r\t\f\v"));
    QORFormat* const format = QORFormat::GetRegisteredFormat(captured.c_str());
    Require(QORTyxGetClipboard(format ? format : new QORFormat(captured.c_str())) == clipboardDocument);
    Require(QORDocumentServices::Remove(*source) == S_OK && !QORTyxIsSourceDocument(source));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    varnholt::host::StartModeler();
    QORSession* session = nullptr;
    if (FAILED(Create_Session("fuzz", session)))
        std::abort();

    const _SHAREDSEQUENCE_octet input(data, size);
    Seek(input);
    LoadLink(SequenceToUnicode(input));
    FindClipboardDocument(std::string(varnholt::AsChars(input)));

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
