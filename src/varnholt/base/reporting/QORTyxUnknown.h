#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

/// The light counted base of the link code's inner objects. The count starts at 1 and is not copied with the object.
/// Link debugging can follow each one by its tag, and list those that outlive the session.
class QORTyxUnknown {
public:
    QORTyxUnknown();
    QORTyxUnknown(const QORTyxUnknown&)
        : QORTyxUnknown()
    {
    }
    QORTyxUnknown& operator=(const QORTyxUnknown&) { return *this; }
    /// In line: the inner objects of every link go through it.
    virtual ~QORTyxUnknown()
    {
        Tell(Observer::Event::Delete);
        if (m_count > 1) [[unlikely]]
            ReportDeathWhileCounted();
    }

    /// Answers nothing.
    [[nodiscard]] virtual HRESULT QueryInterface(const IID& id, void** answer);
    /// Both give the new count; the object is deleted at 0.
    virtual unsigned AddRef();
    virtual unsigned Release();
    virtual const char* GetNameClass() const;

    /// The serial number of the object in the process, from 1.
    unsigned GetTag() const { return m_tag; }
    unsigned GetReferenceCount() const { return m_count; }

    /// Hears of the life of every such object.
    class Observer {
    public:
        enum class Event { New, Delete, AddRef, Release };
        virtual void OnEvent(Event event, const QORTyxUnknown& object) = 0;

    protected:
        ~Observer() = default;
    };
    /// Null, as at first, for none.
    static void SetObserver(Observer* observer);

protected:
    /// What the last release does: deletes the object. One that lives inside another object gives its room back.
    virtual void Destroy();

private:
    /// In line: nearly always no observer listens, and every count of every object asks.
    void Tell(Observer::Event event) const
    {
        if (s_observer) [[unlikely]]
            TellObserver(event);
    }
    [[gnu::cold, gnu::noinline]] void TellObserver(Observer::Event event) const;
    /// The last release: destroys the object, and answers the count, 0.
    [[gnu::noinline]] unsigned DestroyLast();
    [[gnu::cold]] void ReportDeathWhileCounted() const;

    static inline Observer* s_observer = nullptr;

    unsigned m_count = 1;
    unsigned m_tag;
};
