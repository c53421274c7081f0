/*
 * Registers the migration adapter as the class that answers the document migration interface.
 */
#include "varnholt/storage/services/QORITyxDocumentMigration.h"

#include "varnholt/platform/object/Registration.h"

QOR_DEFINE_CLASS(QORTyxDocumentMigrationAdapter);
QOR_ANSWERS(QORTyxDocumentMigrationAdapter, QORITyxDocumentMigration);
