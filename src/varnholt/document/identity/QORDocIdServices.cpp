#include "varnholt/document/identity/QORDocIdServices.h"

#include "varnholt/document/identity/QORDocEnvManager.h"
#include "varnholt/document/identity/QORTyxHovUrlDocId.h"
#include "varnholt/platform/errors/Assertions.h"
#include "varnholt/platform/system/Paths.h"

using varnholt::EnvironmentOf;
using varnholt::IdentifierOf;
using varnholt::TypeOf;

namespace {

bool IsOfKind(const QORRef<QORIDocEnvironment>& environment, const char* name)
{
    return environment && environment->GetImpl()->IsAKindOf(name);
}

/// Both of these environments name their documents by path.
bool NamesPaths(const QORRef<QORIDocEnvironment>& environment)
{
    return IsOfKind(environment, "File") || IsOfKind(environment, "Kestrup");
}

QORUnicodeString RealPathOf(QORIDocId& docId)
{
    return varnholt::RealPathOrSame(IdentifierOf(docId));
}

int CompareIdentifiers(QORIDocId& first, QORIDocId& second)
{
    const QORRef<QORIDocEnvironment> a = EnvironmentOf(first);
    const QORRef<QORIDocEnvironment> b = EnvironmentOf(second);
    if (NamesPaths(a) && NamesPaths(b) && (IsOfKind(a, "Kestrup") || IsOfKind(b, "Kestrup")))
        return RealPathOf(first).EqualsIgnoringCase(RealPathOf(second)) ? 0 : 1;

    if (!a || !b) {
        // The same check is told twice in the log, which readers of the log count on.
        QOR_CHECK_TEXT(a && b, "pDocEnv1 != NULL && pDocEnv2 != NULL");
        QOR_CHECK_TEXT(a && b, "pDocEnv1 != NULL && pDocEnv2 != NULL");
    }
    if (!QORComCmp(a.Get(), b.Get()))
        return a ? 1 : -1;

    if (IsOfKind(a, "File"))
        return IdentifierOf(first).EqualsIgnoringCase(IdentifierOf(second)) ? 0 : 1;
    return IdentifierOf(first).SortCompare(IdentifierOf(second));
}

bool IsDocId(void* object)
{
    return static_cast<QORBaseUnknown*>(object)->GetMetaObject()->IsAKindOf(QORIDocId::MetaObject());
}

}  // namespace

int QORDocIdServices::Compare(QORIDocId& first, QORIDocId& second)
{
    if (QORComCmp(&first, &second))
        return 0;
    const int order = CompareIdentifiers(first, second);
    return order != 0 ? order : TypeOf(first).SortCompare(TypeOf(second));
}

unsigned char QORDocIdServices::AreEqual(QORIDocId& first, QORIDocId& second)
{
    return Compare(first, second) == 0 ? 1 : 0;
}

unsigned QORDocIdServices::ComputeHashKey(QORIDocId& docId)
{
    const QORRef<QORIDocEnvironment> environment = EnvironmentOf(docId);
    // Paths are equal whatever their case and, with "Kestrup", whatever their spelling.
    const bool isPath = NamesPaths(environment);
    const QORUnicodeString name = isPath ? "File" : environment ? varnholt::LateTypeOf(*environment) : "";
    const QORUnicodeString identifier = isPath ? RealPathOf(docId).Lowered() : IdentifierOf(docId);
    return name.ComputeHashKey() + identifier.ComputeHashKey() + TypeOf(docId).ComputeHashKey();
}

unsigned QORDocIdServices::HTComputeHashKey(void* docId)
{
    if (!docId)
        return 0;
    // The caller's contract.
    QOR_ASSERT_TEXT(IsDocId(docId),
                    "((QORBaseUnknown *)ipDocId1)->GetMetaObject()->IsAKindOf(QORIDocId::MetaObject())");
    return ComputeHashKey(*static_cast<QORIDocId*>(docId));
}

int QORDocIdServices::SimpHTCompare(void* first, void* second)
{
    if (!first || !second)
        return first == second;
    // The caller's contract.
    QOR_ASSERT_TEXT(IsDocId(first) && IsDocId(second),
                    "((QORBaseUnknown *)ipDocId1)->GetMetaObject()->IsAKindOf(QORIDocId::MetaObject()) && "
                    "((QORBaseUnknown *)ipDocId2)->GetMetaObject()->IsAKindOf(QORIDocId::MetaObject())");
    return AreEqual(*static_cast<QORIDocId*>(first), *static_cast<QORIDocId*>(second));
}

QORIDocId_var QORDocIdServices::CreateDocIdFromUrl(QORIDocEnvironment* environment, const QORHovUrl& url,
                                                   const QORUnicodeString& type)
{
    if (!QOR_CHECK_TEXT(environment && url.IsSet(), "iEnvironment && iIdentifier.IsSet()"))
        return nullptr;
    return QORIDocId_var::Adopt(new QORTyxHovUrlDocId(environment, url, type));
}

HRESULT QORTyxDocIdFinder::RecoverDocId(const QORUnicodeString& environmentName, const QORUnicodeString& identifier,
                                        const QORUnicodeString& type, QORIDocId** docId)
{
    if (!docId)
        return E_FAIL;
    *docId = nullptr;
    const QORRef<QORIDocEnvironment> environment = QORDocEnvManager::FindEnvironment(environmentName);
    return environment ? environment->RecoverDocId(identifier, type, docId) : E_FAIL;
}

namespace varnholt {

QORRef<QORIDocEnvironment> EnvironmentOf(QORIDocId& docId)
{
    QORRef<QORIDocEnvironment> environment;
    return SUCCEEDED(docId.GetDocEnvironment(&environment.Out())) ? environment : nullptr;
}

QORUnicodeString IdentifierOf(QORIDocId& docId)
{
    QORUnicodeString identifier;
    if (FAILED(docId.GetIdentifier(identifier)))
        identifier.Clear();
    return identifier;
}

QORUnicodeString TypeOf(QORIDocId& docId)
{
    QORUnicodeString type;
    if (FAILED(docId.GetType(type)))
        type.Clear();
    return type;
}

const char* LateTypeOf(QORBaseUnknown& object)
{
    return object.GetImpl()->IsA();
}

bool IsFileDocId(QORIDocId* docId)
{
    return docId && IsOfKind(EnvironmentOf(*docId), "File");
}

}  // namespace varnholt
