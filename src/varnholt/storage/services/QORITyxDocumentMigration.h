#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/Result.h"

class QORDocument;

/// Brings a document that an earlier release saved up to date. Applications answer it.
class QORITyxDocumentMigration : public QORBaseUnknown {
    QOR_INTERFACE(QORITyxDocumentMigration, QORBaseUnknown);

public:
    [[nodiscard]] virtual HRESULT Migrate(QORDocument* document) = 0;
};
QOR_HANDLE(QORITyxDocumentMigration);

/// The base of those answers; it migrates nothing.
class QORTyxDocumentMigrationAdapter : public QORITyxDocumentMigration {
    QOR_CLASS(QORTyxDocumentMigrationAdapter, QORITyxDocumentMigration);

public:
    [[nodiscard]] HRESULT Migrate(QORDocument* /*document*/) override { return E_NOTIMPL; }
};
