#pragma once

#include "varnholt/platform/object/QORBaseUnknown.h"
#include "varnholt/platform/object/QORRef.h"

class QORComponentId;
class QORDocument;
class QORTyxDocumentSD;

/// Goes from any object to the container, document, stream descriptor and component that it belongs to.
/// A result may be null, and is kept alive until the next one is asked for.
class QORTyxObjectNavigation {
public:
    enum class Type { Container = 0, Document = 1, StreamDescriptor = 2, Component = 3, OtherObject = 4, None = 5 };

    explicit QORTyxObjectNavigation(QORBaseUnknown* object);

    Type GetType() const;
    QORBaseUnknown* GetContainer();
    QORDocument* GetDocument();
    QORTyxDocumentSD* GetStreamDescriptor();
    QORComponentId GetComponentId() const;
    QORBaseUnknown* GetComponent();

private:
    QORDocument* FindDocument() const;
    QORTyxDocumentSD* FindStreamDescriptor() const;

    QORRef<QORBaseUnknown> m_object;
    QORRef<QORBaseUnknown> m_result;
};
