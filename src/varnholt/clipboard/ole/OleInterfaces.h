/*
 * Declares six interfaces that add an id and no methods of their own. Two of them derive from
 * QORIInsertedObject and can stand wherever it is expected; the others derive directly from
 * QORBaseUnknown.
 */
#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"

// The library only gives these their identity. The applications that insert objects in documents agree on the rest.

class QORIInsertedObject : public QORBaseUnknown {
    // The id is what separate programs match on, so it must stay unchanged and differ from the
    // others.
    QOR_INTERFACE_WITH_ID(QORIInsertedObject, QORBaseUnknown, "826679BE-5E67-0000-0280-030BF0000000");
};
QOR_HANDLE(QORIInsertedObject);

class QORINativeInsertedObject : public QORIInsertedObject {
    QOR_INTERFACE_WITH_ID(QORINativeInsertedObject, QORIInsertedObject, "826679AF-9753-0000-0280-030BF0000000");
};
QOR_HANDLE(QORINativeInsertedObject);

class QORIOleInsertedObject : public QORIInsertedObject {
    QOR_INTERFACE_WITH_ID(QORIOleInsertedObject, QORIInsertedObject, "807EBD00-39D8-0000-0280-030BF0000000");
};
QOR_HANDLE(QORIOleInsertedObject);

// Not a kind of QORIInsertedObject, so it does not convert to one.
class QORIOleInsertion : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIOleInsertion, QORBaseUnknown, "818810E1-A903-0000-0280-030BF0000000");
};
QOR_HANDLE(QORIOleInsertion);

class QORIOleImportLinkAnalysis : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIOleImportLinkAnalysis, QORBaseUnknown, "C901D6B6-75CF-4ACD-810E-B8B02BA353D9");
};

class QORIOleMigration : public QORBaseUnknown {
    QOR_INTERFACE_WITH_ID(QORIOleMigration, QORBaseUnknown, "E4884A3F-9014-4CCA-B2F9-92797DEB8215");
};
