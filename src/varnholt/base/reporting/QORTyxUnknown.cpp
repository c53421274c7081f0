/*
 * Counts references, numbers each object and tells an optional observer of its birth, counts and
 * death. The release that brings the count to 0 goes through DestroyLast to the virtual Destroy.
 */
#include "varnholt/base/reporting/QORTyxUnknown.h"

#include "varnholt/platform/errors/Assertions.h"

namespace {

unsigned lastTag = 0;

}  // namespace

void QORTyxUnknown::SetObserver(Observer* observer)
{
    s_observer = observer;
}

void QORTyxUnknown::TellObserver(Observer::Event event) const
{
    s_observer->OnEvent(event, *this);
}

QORTyxUnknown::QORTyxUnknown()
    : m_tag(++lastTag)
{
    // The derived part is not built yet, so an observer calling GetNameClass here gets the base's
    // name.
    Tell(Observer::Event::New);
}

void QORTyxUnknown::ReportDeathWhileCounted() const
{
    // A count of 1 is accepted for objects destroyed without a Release.
    QOR_ASSERT_TEXT(m_count <= 1, "(_McRef==0) || (_McRef==1)");
}

HRESULT QORTyxUnknown::QueryInterface(const IID&, void** answer)
{
    if (answer)
        *answer = nullptr;
    return E_NOINTERFACE;
}

unsigned QORTyxUnknown::AddRef()
{
    ++m_count;
    Tell(Observer::Event::AddRef);
    return m_count;
}

unsigned QORTyxUnknown::Release()
{
    const unsigned count = --m_count;
    // Told before the deletion, while the object can still be read.
    Tell(Observer::Event::Release);
    // The last release is apart, so that the others keep nothing on the stack.
    if (count == 0) [[unlikely]]
        return DestroyLast();
    return count;
}

unsigned QORTyxUnknown::DestroyLast()
{
    Destroy();
    return 0;
}

void QORTyxUnknown::Destroy()
{
    delete this;
}

const char* QORTyxUnknown::GetNameClass() const
{
    return "QORTyxUnknown";
}
