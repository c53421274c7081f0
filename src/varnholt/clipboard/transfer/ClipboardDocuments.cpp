#include "varnholt/clipboard/transfer/ClipboardDocuments.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/clipboard/transfer/Clipboard.h"
#include "varnholt/document/containers/QORTyxInfraServices.h"
#include "varnholt/document/object/QORDocument.h"
#include "varnholt/lifecycle/nodes/QORClipServices.h"
#include "varnholt/naming/linkables/QORILinkableObject.h"
#include "varnholt/platform/collections/QORQuvSet.h"
#include "varnholt/platform/errors/Log.h"
#include "varnholt/platform/object/NeverFreed.h"
#include "varnholt/platform/system/Paths.h"
#include "varnholt/platform/system/Switches.h"
#include "varnholt/platform/text/QORQuvRegex.h"

#include <algorithm>
#include <unordered_set>

namespace {

constexpr const char* kLogIdentifier = "=KLD-CCP_007";

struct Origin {
    QORDocument* source;
    int copyNumber;
};

QORQuvOMap<const QORDocument*, Origin>& Origins()
{
    static auto* const origins = varnholt::NeverFreed<QORQuvOMap<const QORDocument*, Origin>>();
    return *origins;
}

/// All the clipboard documents should come from one copy, which is still open, and from one source.
void CheckConsistency()
{
    std::unordered_set<const QORDocument*> sources;
    std::unordered_set<int> copies;
    for (const auto& [document, origin] : Origins()) {
        sources.insert(origin.source);
        copies.insert(origin.copyNumber);
    }
    const std::string copiesText = "IntSet.Size() = " + std::to_string(copies.size());
    const std::string sourcesText = "SourceDocSet.Size() = " + std::to_string(sources.size());
    const std::string countsText = "Num_Copy_Formats = " + std::to_string(Num_Copy_Formats)
                                   + ", Num_Copy_Formats_Old = " + std::to_string(Num_Copy_Formats_Old);

    if (!varnholt::IsDefined<"ZERK_CCP_VERIF_SOURCE_DOCUMENT">()) {
        if (copies.size() > 1 || sources.size() > 1 || Num_Copy_Formats <= 0)
            QORQuvError(__FILE__, __LINE__, kLogIdentifier, copiesText + ", " + sourcesText + ", " + countsText);
        return;
    }

    const auto holdsOrLogs = [](bool holds, const std::string& text) {
        if (!holds)
            logerr('E', kLogIdentifier, 2) << text;
        return holds;
    };
    QOR_ASSERT_TEXT(holdsOrLogs(copies.size() == 1, copiesText), "IntSet.Size()==1");
    QOR_ASSERT_TEXT(holdsOrLogs(sources.size() == 1, sourcesText), "SourceDocSet.Size()==1");
    QOR_ASSERT_TEXT(holdsOrLogs(Num_Copy_Formats > 0 && Num_Copy_Formats_Old != Num_Copy_Formats, countsText),
                    "Num_Copy_Formats>0 && Num_Copy_Formats_Old!=Num_Copy_Formats");
}

QORUnicodeString FormatNameOf(const QORDocument& clipboardDocument)
{
    static const QORQuvRegex nameForm = [] {
        QORQuvRegex form;
        form.Compile("ccp_dummy[0-9]+_Format_([^\n\r\t\f\v]*)");
        return form;
    }();
    QORQuvRegex::Captures captures;
    const bool matches = nameForm.Match(varnholt::FileNameOf(clipboardDocument.StorageName()), captures);
    QOR_ASSERT_TEXT(matches, "Regex.Match( ClipName )");
    const std::optional<QORUnicodeString>& format = captures[1];  // the group takes part in every match
    QOR_ASSERT(format);
    return *format;
}

}  // namespace

void QORTyxSetSourceDocument(QORDocument* clipboardDocument, QORDocument* source)
{
    QOR_ASSERT_TEXT(clipboardDocument, "Clip");  // the application's contract
    const bool isNew = Origins().Insert(clipboardDocument, {source, Num_Copy_Formats});
    QOR_ASSERT_TEXT(isNew, "!Doc");
    CheckConsistency();
    if (source) {
        // A failure is asserted inside; the document is on the clipboard either way.
        static_cast<void>(QORClipServices::AttachToVRIMClipCellIfNecessary(*clipboardDocument, *source));
    }
    clipboardDocument->AddRefForLock();
}

QORDocument* QORTyxGetSourceDocument(const QORDocument* clipboardDocument)
{
    const Origin* origin = Origins().Locate(clipboardDocument);
    return origin ? origin->source : nullptr;
}

bool QORTyxIsSourceDocument(const QORDocument* document)
{
    return std::ranges::any_of(Origins(), [document](const auto& entry) { return entry.second.source == document; });
}

QORQuvIter<QORDocument*> QORTyxGetAllClipboards()
{
    std::vector<QORDocument*> documents;
    for (const auto& [document, origin] : Origins())
        documents.push_back(const_cast<QORDocument*>(document));
    return documents;
}

QORDocument* QORTyxGetClipboard(const QORFormat* format)
{
    for (QORDocument* document : QORTyxGetAllClipboards()) {
        if (format && format->Name() && FormatNameOf(*document) == format->Name())
            return document;
    }
    return nullptr;
}

bool QORTyxRemoveClipboardDocument(QORDocument* document)
{
    if (QORClipIsDocSource(document))
        QORSetSourceDocument(nullptr);
    if (!Origins().Remove(document))
        return false;
    static_cast<void>(
        QORClipServices::DetachFromVRIMClipCellIfAny(*document));  // the document leaves the clipboard either way
    // Inside its own removal the document must not be asked to go once more.
    document->ReleaseForLock(/*removeWhenFree=*/!document->IsUnderRemove());
    return true;
}

bool IsClipboard(const QORIContainer_var& container)
{
    QORDocument* document = nullptr;
    const HRESULT hr =
        QORTyxInfraServices::RetrieveDocumentFromLinkable(QORILinkableObject_var(container).Get(), document);
    QOR_ASSERT(SUCCEEDED(hr));
    return document && document->IsAKindOf(theQORTyxKey._SpecClip);
}
