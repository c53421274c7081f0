#include "varnholt/storage/properties/QORPropertySetExt.h"

#include "varnholt/document/identity/LeakTracking.h"
#include "varnholt/platform/object/Dictionary.h"
#include "varnholt/platform/object/Instantiation.h"
#include "varnholt/platform/object/Registration.h"

#include <utility>

QOR_DEFINE_CLASS(QORPropertySetExt);
QOR_ANSWERS(QORPropertySetExt, QORIProperty);

namespace {

constinit QORQuvMlkTracker tracker("QORPropertySetExt");

/// Names come from files. So that none enters the dictionary or borrows the extensions of a real class, a set takes
/// the late type of its name only when that type is meant for a set.
const QORMetaClass* MetaClassOfSet(const QORUnicodeString& name)
{
    const QORBaseUnknown_var ownStream = QORQueryLateType(name, QORIPersistProperty::ClassId());
    return ownStream ? ownStream->GetImpl()->GetMetaObject() : QORPropertySetExt::MetaObject();
}

}  // namespace

QORPropertySetExt::QORPropertySetExt(QORUnicodeString name)
    : m_name(std::move(name))
    , m_meta(MetaClassOfSet(m_name))
{
    tracker.ReportConstruction(this);
}

QORPropertySetExt::~QORPropertySetExt()
{
    tracker.ReportDestruction(this);
}

std::uint32_t QORPropertySetExt::AddRef()
{
    return varnholt::TrackedAddRef(tracker, *this);
}

std::uint32_t QORPropertySetExt::Release()
{
    return varnholt::TrackedRelease(tracker, *this);
}

bool QORPropertySetExt::HasOwnStream()
{
    // Read before the query, so that an answer found while the dictionary changes is not kept past the change.
    const std::uint64_t generation = varnholt::Dictionary::Generation();
    if (m_ownStreamFoundIn != generation) {
        m_hasOwnStream = GetOwnStream() != nullptr;
        m_ownStreamFoundIn = generation;
    }
    return m_hasOwnStream;
}

bool QORPropertySetExt::IsAKindOf(std::string_view name) const
{
    return m_name == name || MetaObject()->IsAKindOf(name);
}
