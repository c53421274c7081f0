// The bytes as a stored OLE object, as its older form, and as another program's text on the clipboard.

#include "support/QuietOleOwner.h"
#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/document/session/SessionServices.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"
#include "varnholt/platform/desktop/Desktop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QORSession* session = nullptr;
    static_cast<void>(Create_Session("fuzz", session));  // the fuzzer's own session: S_OK, or S_FALSE when it is there
    const _SEQUENCE_octet bytes(std::span(data, size));

    QuietOleOwner owner;
    // Any answer will do: only a crash is a finding.
    static_cast<void>(QORTyxOleObjectHandler::IsEmbeddedSequence(bytes));
    QORTyxOleObjectHandler::ExtractDataFromOldSequence(bytes);
    if (const auto handler = QORTyxOleObjectHandler::LoadOleH(owner, bytes))
        handler->UpdateLink(/*save=*/true);

    const auto text = QORMakeRef<varnholt::RenderedData>();
    text->AddBlock(CF_UNICODETEXT, std::as_bytes(std::span(bytes)));
    varnholt::InProcessDesktop::Get().PutForeignData(text.Get());
    QORGetClipboard(TextBindNativeFormat());

    static_cast<void>(Delete_Session("fuzz"));  // always S_OK
    return 0;
}
