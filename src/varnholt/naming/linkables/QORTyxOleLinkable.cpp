#include "varnholt/naming/linkables/QORTyxOleLinkable.h"

#include "varnholt/base/settings/QORTyxKey.h"
#include "varnholt/naming/locating/QORBindParameters.h"
#include "varnholt/naming/locating/QORILocate.h"
#include "varnholt/naming/names/QORLinkPrivateServices.h"
#include "varnholt/naming/names/QORNameServices.h"
#include "varnholt/platform/object/Registration.h"
#include "varnholt/platform/system/Paths.h"

QOR_ANSWERS(QORTyxOleLinkable, QORILinkableObject);

namespace {

class QORWinLocator : public QORILocate {
    QOR_CLASS(QORWinLocator, QORILocate);

public:
    [[nodiscard]] HRESULT Seek(_SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet, _SHAREDSEQUENCE_octet hint, QORDocument*,
                               QORIBindParameters*, const char* interfaceName, QORBaseUnknown** object) override
    {
        _SHAREDSEQUENCE_octet environment, type, path, additionalInfos, stamp;
        *object = nullptr;
        if (QORSplitNewHint_B(hint, environment, type, path, additionalInfos, stamp))
            *object = QORMakeRef<QORTyxOleLinkable>(SequenceToUnicode(path))->QueryInterface(interfaceName);
        return S_OK;
    }
};
QOR_DEFINE_EXTENSION(QORWinLocator, "QORWin", QORExtensionKind::Data);
QOR_ANSWERS(QORWinLocator, QORILocate);

}  // namespace

QORTyxOleLinkable::QORTyxOleLinkable(const QORUnicodeString& path)
    : m_path(path)
    , m_fileName(varnholt::FileNameOf(path).Lowered())
{
    // A path too long for a sequence gives no identifier, which finds no document.
    static_cast<void>(QORLinkPrivateServices::CreateDocIdSequence(m_docId, theQORTyxKey._FileSeq,
                                                                  theQORTyxKey._UnloadableSeq, UnicodeToSequence(path),
                                                                  theQORTyxKey._DocIdFormatSeq));
}

QORRef<QORTyxOleLinkable> QORTyxOleLinkable::Bind(const QORUnicodeString& path)
{
    const _SEQUENCE_octet hint = QORAssembleHint_B(theQORTyxKey._UnloadableSeq, UnicodeToSequence(path), {}, {});
    const _SEQUENCE_octet name = QORAssembleName_B(theQORTyxKey._UndefSeq, {}, theQORTyxKey._WinSeq, hint);
    QORBaseUnknown_var found;
    // An object not bound in session is null.
    static_cast<void>(QORLinkPrivateServices::BindFromLinkName(name, QORBindParameters::Default().Get(), &found.Out(),
                                                               QORBaseUnknown::ClassName()));
    return QORSysDynamicCast<QORTyxOleLinkable>(found.Get());
}

void QORTyxOleLinkable::GetIdentifier(_SEQUENCE_octet& identifier, bool& hasUuid)
{
    identifier = theQORTyxKey._UndefSeq;
    hasUuid = true;
}

_SEQUENCE_octet QORTyxOleLinkable::GetLocatorType()
{
    return theQORTyxKey._WinSeq;
}
