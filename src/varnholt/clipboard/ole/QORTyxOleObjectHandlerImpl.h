#pragma once

#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"

class QORClientSite;

/// What embedded and linked objects share. It passes the object's notifications on to the listener.
class QORTyxOleObjectHandlerImpl : public QORTyxOleObjectHandler, public QORTyxOleAdviseTarget {
public:
    QORTyxOleObjectHandlerImpl(QORTyxOleListener& listener, IOleObject& object, IStorage& storage);
    ~QORTyxOleObjectHandlerImpl() override;

    IOleObject_var GetOleObject() override { return m_object; }
    QORUnicodeString GetClassIdText() override;
    [[nodiscard]] HRESULT GetBitmap(_SEQUENCE_octet& file, DVASPECT aspect) override;
    [[nodiscard]] HRESULT SaveAsBitmapFile(const QORUnicodeString& path, DVASPECT aspect) override;
    [[nodiscard]] HRESULT DoPrimaryVerb() override;
    [[nodiscard]] HRESULT Close() final;
    [[nodiscard]] HRESULT Save() final;
    [[nodiscard]] HRESULT GetStoredSequence(_SEQUENCE_octet& stored) override;

    void OnDataChange(FORMATETC* format, STGMEDIUM* medium) override { m_listener.OnDataChange(format, medium); }
    void OnViewChange(DVASPECT aspect, std::int32_t index) override { m_listener.OnViewChange(aspect, index); }
    void OnRename(const QORUnicodeString& path) override { m_listener.OnRename(path); }
    void OnSave() override { m_listener.OnSave(); }
    void OnClose() override { m_listener.OnClose(); }
    void OnLinkSrcChange(const QORUnicodeString& path) override { m_listener.OnLinkSrcChange(path); }

protected:
    QORTyxOleListener& m_listener;
    IOleObject_var m_object;

private:
    [[nodiscard]] HRESULT SaveIntoStorage();

    QORRef<IStorage> m_storage;
    QORRef<QORClientSite> m_site;
    std::optional<varnholt::OleAdvises> m_advises;
};

class QORTyxOleEmbeddedObjectHandler : public QORTyxOleObjectHandlerImpl {
public:
    using QORTyxOleObjectHandlerImpl::QORTyxOleObjectHandlerImpl;

    Kind GetKind() const override { return Kind::Embedded; }
    QORUnicodeString GetLinkPath() const override { return {}; }
    bool IsSourceAvailable() override { return true; }
    void SetHostName(const QORUnicodeString& name) override;
    void UpdateLink(bool /*save*/) override {}
};

/// Keeps a linkable in step with the object's source, and saves the object whenever the source changes.
class QORTyxOleLinkedObjectHandler : public QORTyxOleObjectHandlerImpl {
public:
    QORTyxOleLinkedObjectHandler(QORTyxOleListener& listener, IOleObject& object, IStorage& storage);
    ~QORTyxOleLinkedObjectHandler() override;

    /// Binds the linkable of a path and hands it to the owner. False when it cannot be bound.
    [[nodiscard]] bool SetLinkable(const QORUnicodeString& path);
    /// The same for the file of the object's source.
    [[nodiscard]] bool ReadLink();
    /// Takes the owner's linkable, and makes its file the object's source.
    [[nodiscard]] bool TakeOwnersLinkable();

    Kind GetKind() const override { return Kind::Linked; }
    QORUnicodeString GetLinkPath() const override;
    bool IsSourceAvailable() override;
    void SetHostName(const QORUnicodeString&) override {}
    void UpdateLink(bool save) override;

    void OnViewChange(DVASPECT aspect, std::int32_t index) override;
    void OnRename(const QORUnicodeString& path) override;
    void OnLinkSrcChange(const QORUnicodeString& path) override;

private:
    QORRef<QORTyxOleLinkable> m_linkable;
};
