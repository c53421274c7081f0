/*
 * Keeps one link creation error with the session, as a data extension in which each new error
 * replaces the one before.
 */
#include "varnholt/naming/names/QORLinkCreationError.h"

#include "varnholt/platform/object/Registration.h"

#include <utility>

QOR_DEFINE_CLASS(QORLinkCreationError);

class QORSessionLinkCreationExt : public QORILinkCreationError {
    QOR_CLASS(QORSessionLinkCreationExt, QORILinkCreationError);

public:
    QORLinkCreationError* GetLinkCreationError() override { return m_error.Get(); }
    void SetLinkCreationError(QORLinkCreationError* error) override
    {
        // Adopted before the session is tested, so the caller's reference is released even when
        // the error is not kept.
        auto given = QORRef<QORLinkCreationError>::Adopt(error);
        m_error = IsNull() ? nullptr : std::move(given);  // a dead session keeps nothing
    }

private:
    QORRef<QORLinkCreationError> m_error;
};
QOR_DEFINE_EXTENSION(QORSessionLinkCreationExt, "QORSession", QORExtensionKind::Data);
QOR_ANSWERS(QORSessionLinkCreationExt, QORILinkCreationError);
