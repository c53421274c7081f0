#pragma once

#include "varnholt/clipboard/ole/QORTyxOleObjectHandler.h"
#include "varnholt/naming/linkables/QORTyxOleLinkable.h"

/// The owner of an OLE object that listens to nothing and keeps the linkable that it is given.
struct QuietOleOwner final : QORTyxOleListener {
    void OnDataChange(FORMATETC*, STGMEDIUM*) override {}
    void OnViewChange(DVASPECT, std::int32_t) override {}
    void OnRename(const QORUnicodeString&) override {}
    void OnSave() override {}
    void OnClose() override {}
    void OnLinkSrcChange(const QORUnicodeString&) override {}
    QORRef<QORTyxOleLinkable> GetOleLinkable() override { return linkable; }
    void SetOleLinkable(QORTyxOleLinkable* given) override { linkable = given; }

    QORRef<QORTyxOleLinkable> linkable;
};
